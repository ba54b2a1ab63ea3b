#pragma once
// A spear fighter: a hit lands at once, as a warrior's does; the two differ by their records.

#include "game/battle/unit.h"

namespace UnitsBehaviour::Units {

class Spearman final : public Unit {
 public:
  void Attack(IDamageable* enemy) override;

 protected:
  void OnStartAttack() override {}
};

}  // namespace UnitsBehaviour::Units
