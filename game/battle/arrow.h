#pragma once
// An arrow in flight: it jumps in one arc to where its target stood at the launch, turns along
// its path, and on landing hits the target wherever it stands by then (a dead target ignores
// it); then it goes.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/battle/damageable.h"

namespace Weapons {

class Arrow final : public engine::Component {
 public:
  /// Height of the arc above the straight line to the target.
  static constexpr float kJumpPower = 2.0f;
  /// Smaller moves than this between two frames leave the heading as it is.
  static constexpr float kMinTurnDistance = 0.1f;

  /// Seconds of flight per world unit of distance. Scene data.
  float _step = 0.1f;

  /// Stores the damage and the target, then launches the arrow at it.
  void SetTarget(UnitsBehaviour::IDamageable* enemy, int damage);
  /// The flight: distance × _step seconds to where `enemy` stands now.
  void MoveTo(UnitsBehaviour::IDamageable* enemy);

  int Damage() const { return _damage; }
  UnitsBehaviour::IDamageable* Target() const { return _target.Get(); }

 private:
  engine::Routine RotateWhileMoving();
  void Land();

  int _damage = 0;
  engine::Handle<UnitsBehaviour::IDamageable> _target;
  engine::Vec3 _lastPosition{0.0f};
};

}  // namespace Weapons
