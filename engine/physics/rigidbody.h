#pragma once
// A rigid body. Dynamic bodies are moved by the simulation and write their pose to their
// object's transform after every physics step; kinematic bodies follow their object's pose
// (moving a kinematic body pushes dynamic ones, with the velocity of its move over the step).
// Its shape is made of the colliders that belong to it (see Collider); one without any still
// falls, but touches nothing.
//
// Moving the object of a dynamic body by hand teleports the body there, keeping its velocity.
// Switching between kinematic and dynamic leaves the body at rest. Removing the component
// (Destroy) takes the body out at the end of the frame; its colliders then belong to the next
// body up the hierarchy or become static.
//
// Velocities are world-space, angular ones in radians per second.

#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/body_holder.h"
#include "engine/physics/physics_types.h"

namespace engine {

class CharacterJoint;
class PhysicsWorld;

class Rigidbody : public Component, public detail::BodyHolder {
 public:
  /// Kilograms; at least 1e-7.
  float Mass() const { return _mass; }
  void SetMass(float mass);
  /// Linear damping: each step the velocity is divided by (1 + drag * dt).
  float Drag() const { return _drag; }
  void SetDrag(float drag);
  /// The same for the angular velocity. Default 0.05.
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool use);
  bool IsKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool kinematic);
  RigidbodyConstraints Constraints() const { return _constraints; }
  void SetConstraints(RigidbodyConstraints constraints);
  bool FreezeRotation() const { return HasFlag(_constraints, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool freeze);

  Vec3 Velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 radiansPerSecond);
  /// Where the mass is centred (world).
  Vec3 WorldCenterOfMass() const;
  /// The velocity of the body's material at a world point.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  /// Adds to the next physics step (see ForceMode). Ignored by kinematic bodies.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// A force at a world point: the push through the centre of mass plus the turn about it.
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  /// Force: N m; Acceleration: rad/s² (independent of the inertia); Impulse: N m s;
  /// VelocityChange: rad/s.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// A push away from `position`, through the body's centre of mass. Its size falls off
  /// linearly from `explosionForce` at the centre to 0 at `explosionRadius` (a radius of 0 means
  /// no falloff); bodies whose centre of mass lies farther away are not pushed. The direction is
  /// taken from a point `upwardsModifier` below `position`, which lifts what it pushes.
  void AddExplosionForce(float explosionForce, Vec3 position, float explosionRadius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();

  int WakePass() const override { return 0; }

 protected:
  void Awake() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  void SettingsChanged();
  void StructureChanged();
  void ForcesAdded();

  PhysicsWorld* _world = nullptr;
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  RigidbodyConstraints _constraints = RigidbodyConstraints::None;
  // Until the body is in the world, and for what is added between steps.
  Vec3 _velocity{0.0f};
  Vec3 _angularVelocity{0.0f};
  Vec3 _force{0.0f}, _acceleration{0.0f}, _impulse{0.0f}, _velocityChange{0.0f};
  Vec3 _torque{0.0f}, _angularAcceleration{0.0f}, _angularImpulse{0.0f}, _angularVelocityChange{0.0f};
  bool _forcesQueued = false;  // in the world's list of bodies with forces to apply
  // The enabled joints that hold this body (its own or connected to it), kept by the world; in
  // room from the block pool, as a unit's birth lists a dozen of them.
  pool::Vector<CharacterJoint*> _joints;
};

}  // namespace engine
