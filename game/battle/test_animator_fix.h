#pragma once
// Forwards the attack animation's hit moment to the unit on the same object: the clips call
// AttackFromAnimation by name when the blow or the release lands. The hit goes to whatever the
// unit's target is at that moment.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace UnitsBehaviour::Units {

class Unit;

class TestAnimatorFix final : public engine::Component {
 public:
  /// Clears the animator's "Attack", then lets the unit hit its current target.
  void AttackFromAnimation();

 protected:
  /// Finds the unit and answers the animation event by name.
  void Awake() override;

 private:
  engine::Handle<Unit> _unit;
};

}  // namespace UnitsBehaviour::Units
