#pragma once
// A bowman: every attack cycle readies an arrow in the hand; the hit moment launches it, and the
// arrow deals the damage where it lands. An arrow readied and never launched (the archer died or
// the level ended first) stays in the hand and goes with the body.

#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "game/battle/unit.h"

namespace Weapons {
class Arrow;
}

namespace UnitsBehaviour::Units {

class Archer final : public Unit {
 public:
  /// Where an arrow is readied, on the archer's model. Scene data.
  engine::Handle<engine::GameObject> _arrowSpawnPoint;
  /// Template of one arrow (carries an Arrow). Scene data.
  engine::Prefab _arrowPrefab;

  /// Detaches the readied arrow and shoots it at `enemy` with the damage for its kind.
  void Attack(IDamageable* enemy) override;
  Weapons::Arrow* ReadiedArrow() const { return _arrow.Get(); }

 protected:
  void OnStartAttack() override;

 private:
  engine::Handle<Weapons::Arrow> _arrow;
};

}  // namespace UnitsBehaviour::Units
