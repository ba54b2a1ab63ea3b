#pragma once
// What units attack: units and towers. Every distance to a target is measured from the position
// of its Transform().
//
// IsAlive() here is the health test (health above 0); "not yet destroyed" is the engine's
// Object::Exists().

#include "engine/core/object.h"
#include "game/level/game_types.h"

namespace engine {
class Transform;
}

namespace UnitsBehaviour {

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  /// Ignored once health is 0.
  virtual void TakeDamage(int damage) = 0;
  virtual bool IsAlive() const = 0;
  virtual engine::Transform& Transform() const = 0;
  /// The record's kind for a unit, always Tower for a tower.
  virtual UnitsBehaviour::UnitType UnitType() const = 0;
};

/// A handle to `target` (absent for null): reads absent once the object implementing it is
/// destroyed. Every implementer is an engine::Object.
engine::Handle<IDamageable> HandleOf(IDamageable* target);

}  // namespace UnitsBehaviour
