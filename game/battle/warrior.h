#pragma once
// A sword fighter: a hit lands at once.

#include "game/battle/unit.h"

namespace UnitsBehaviour::Units {

class Warrior final : public Unit {
 public:
  void Attack(IDamageable* enemy) override;

 protected:
  void OnStartAttack() override {}
};

}  // namespace UnitsBehaviour::Units
