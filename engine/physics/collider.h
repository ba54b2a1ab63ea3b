#pragma once
// The base of the box, sphere and capsule colliders.
//
// A collider belongs to the nearest enabled Rigidbody (or CharacterMotor) on its object or up
// its hierarchy, and moves with it; without one it is static. It takes part while it is enabled
// and its object is active, on its object's layer (GameObject::Layer). Its pose and size come
// from its object's transform: world position and rotation, and the lossy scale.
//
// Colliders join the physics world when they wake, so a game component's Awake in the same
// template copy already finds them in queries; from then on every query sees them at their
// object's current pose, however recently it was set.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/bounds.h"
#include "engine/physics/shape_geometry.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderSlot;
}

class Collider : public Component {
 public:
  /// A trigger reports overlaps (OnTriggerEnter / OnTriggerExit) and stops nothing.
  bool IsTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool trigger);

  /// The world-space box around the collider at its object's current pose. All zero while the
  /// collider is disabled or its object inactive.
  Bounds WorldBounds() const;
  /// The body this collider belongs to, or null when it is static (or belongs to a character
  /// motor, which has no Rigidbody).
  Rigidbody* AttachedRigidbody() const;

  /// The collider's exact shape in world space at its object's current pose.
  virtual ShapeGeometry Geometry() const = 0;
  /// New for every collider and at every change of its size, centre or direction (not of its
  /// pose), never given twice: with the transform's ChangeCount, whoever keeps the world bounds
  /// knows when to take them again.
  uint64_t ShapeStamp() const { return _shapeStamp; }

  int WakePass() const override { return 0; }

 protected:
  void Awake() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  /// Subclasses call this after a change of their size, centre or direction.
  void ShapeChanged();
  /// The shape's centre in world space and the transform's rotation and lossy scale.
  Vec3 WorldCenter(Vec3 localCenter) const;

 private:
  friend class PhysicsWorld;
  friend class CharacterMotor;
  PhysicsWorld* _world = nullptr;
  detail::ColliderSlot* _slot = nullptr;
  bool _isTrigger = false;
  uint64_t _shapeStamp = NextShapeStamp();

  static uint64_t NextShapeStamp();
};

}  // namespace engine
