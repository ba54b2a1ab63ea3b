#pragma once
// A character that walks, falls and stands on things: a capsule moved by collide-and-slide.
//
// The capsule is the CapsuleCollider on the motor's object (one is added if there is none); it
// stands on the object's position (its pivot is at the bottom) and moves as a kinematic body,
// so dynamic bodies are pushed and triggers see it. Each physics step the motor
//   1. pushes the capsule out of anything it overlaps,
//   2. looks for ground below: stable ground is a surface no steeper than
//      maxStableSlopeAngle, on a layer of stableGroundLayers; on stable ground it keeps the
//      capsule snapped to it,
//   3. asks its driver for the velocity (CharacterMotorDriver),
//   4. moves by (BaseVelocity + AttachedRigidbodyVelocity) * dt, sweeping the capsule and
//      sliding along what it meets (walls never lift a grounded character), so it never passes
//      through a static or kinematic collider,
//   5. asks its driver for the rotation.
// It collides with the layers its own layer collides with, and never with dynamic bodies.
//
// The motor keeps its simulated pose (TransientPosition / TransientRotation). With
// `interpolate` on, the object's transform shows a pose blended between the last two steps, so
// that movement looks smooth at any frame rate; SetPosition and SetRotation with
// bypassInterpolation jump there at once. Moving the object's transform by hand also jumps.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/body_holder.h"
#include "engine/physics/physics_types.h"

namespace engine {

class CapsuleCollider;
class Collider;
class CharacterMotorDriver;
class PhysicsWorld;
class Rigidbody;
namespace detail {
struct MotorShape;
}

struct CharacterGroundingReport {
  bool foundAnyGround = false;
  bool isStableOnGround = false;
  Vec3 groundNormal{0.0f, 1.0f, 0.0f};
  Vec3 groundPoint{0.0f};
  Handle<Collider> groundCollider;
};

class CharacterMotor : public Component, public detail::BodyHolder {
 public:
  CharacterMotor();
  ~CharacterMotor() override;

  // Settings (data).
  float maxStableSlopeAngle = 60.0f;   // degrees
  int stableGroundLayers = kAllLayers;
  /// How far below the capsule ground is still looked for, beyond the minimum probe.
  float groundDetectionExtraDistance = 0.0f;
  /// How far down the capsule follows the ground while it stays on it (slopes, small steps).
  float groundSnappingDistance = 0.3f;
  int maxMovementIterations = 5;
  bool interpolate = true;

  float CapsuleRadius() const { return _radius; }
  float CapsuleHeight() const { return _height; }
  float CapsuleYOffset() const { return _yOffset; }
  /// The capsule's radius, total height, and the height of its centre above the pivot.
  void SetCapsuleDimensions(float radius, float height, float yOffset);

  /// The character's own velocity, set by the driver each step.
  Vec3 BaseVelocity() const { return _baseVelocity; }
  void SetBaseVelocity(Vec3 velocity) { _baseVelocity = velocity; }
  /// The velocity taken over from the body the character stands on (zero on static ground).
  /// Leaving a moving body keeps its velocity in BaseVelocity.
  Vec3 AttachedRigidbodyVelocity() const { return _attachedVelocity; }
  void SetAttachedRigidbodyVelocity(Vec3 velocity) { _attachedVelocity = velocity; }
  /// BaseVelocity + AttachedRigidbodyVelocity.
  Vec3 Velocity() const { return _baseVelocity + _attachedVelocity; }
  /// The body under the character, or null.
  Rigidbody* AttachedRigidbody() const;

  const CharacterGroundingReport& GroundingStatus() const { return _grounding; }
  const CharacterGroundingReport& LastGroundingStatus() const { return _lastGrounding; }
  /// Stops looking for ground (and snapping to it) for `time` seconds: for jumps.
  void ForceUnground(float time = 0.1f);

  Vec3 TransientPosition() const { return _position; }
  Quat TransientRotation() const { return _rotation; }
  Vec3 CharacterUp() const { return _rotation * kVecUp; }
  Vec3 CharacterForward() const { return _rotation * kVecForward; }
  Vec3 CharacterRight() const { return _rotation * kVecRight; }

  /// Places the character. With bypassInterpolation the transform is there at once and no
  /// blend from the old pose follows; without it the next steps blend toward it.
  void SetPosition(Vec3 position, bool bypassInterpolation = true);
  void SetRotation(Quat rotation, bool bypassInterpolation = true);
  void SetPositionAndRotation(Vec3 position, Quat rotation, bool bypassInterpolation = true);

  /// The component that supplies velocity and rotation (CharacterController sets itself).
  CharacterMotorDriver* Driver() const { return _driver.Get(); }
  void SetDriver(CharacterMotorDriver* driver, const Object* owner) { _driver = Handle<CharacterMotorDriver>(driver, owner); }

  int WakePass() const override { return 0; }

 protected:
  void Awake() final;
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  static constexpr float kSkin = 0.01f;  // the gap kept between the capsule and what it touches

  void Simulate(float dt);
  /// Writes the pose to show (blended, or the transient one) to the transform.
  void ShowPose();
  void TakeTransformIfMoved();
  void ApplyCapsule();
  void ResolveOverlaps();
  void ProbeGround(float dt);
  void UpdateAttachedBody();
  void Move(Vec3 delta);
  bool IsStable(Vec3 normal, const Collider* collider) const;
  uint32_t CollisionMask() const;

  PhysicsWorld* _world = nullptr;
  Handle<CharacterMotorDriver> _driver;
  Handle<CapsuleCollider> _capsule;
  std::unique_ptr<detail::MotorShape> _shape;
  float _radius = 0.5f, _height = 2.0f, _yOffset = 1.0f;

  Vec3 _position{0.0f}, _previousPosition{0.0f};
  Quat _rotation{1.0f, 0.0f, 0.0f, 0.0f}, _previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
  uint64_t _shownChange = UINT64_MAX;  // the transform's count after the motor last wrote it
  Vec3 _baseVelocity{0.0f}, _attachedVelocity{0.0f};
  Handle<Rigidbody> _attachedBody;
  CharacterGroundingReport _grounding, _lastGrounding;
  float _ungroundTime = 0.0f;
};

}  // namespace engine
