/*
 * Moves a character capsule by sweeping it through the physics world and sliding along what it
 * meets. Simulate runs one fixed step whose order matters: the ground found by ProbeGround decides
 * the attached body, what the driver can read when it sets the velocity, and how Move treats
 * walls. ShowPose then writes a pose blended between the last two steps to the transform. The
 * simulated pose lives in _position and _rotation; _shownChange records the motor's own transform
 * writes, so TakeTransformIfMoved can tell when something else moved the object.
 */
#include "engine/physics/character_motor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_motor_driver.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace detail {
// The capsule as Bullet sweeps it, and an object to test overlaps with.
struct MotorShape {
  std::unique_ptr<btCapsuleShape> capsule;
  // Holds only a plain pointer to the capsule, so it has to be given the new shape whenever the
  // capsule is replaced.
  btCollisionObject probe;
};
}  // namespace detail

namespace {
// The least distance below the capsule at which ground is looked for.
constexpr float kMinGroundProbe = 0.04f;
}  // namespace

CharacterMotor::CharacterMotor() : _shape(std::make_unique<detail::MotorShape>()) {}
CharacterMotor::~CharacterMotor() = default;

void CharacterMotor::SetCapsuleDimensions(float radius, float height, float yOffset) {
  _radius = std::max(radius, 0.01f);
  // The height includes both round ends, so it cannot be less than twice the radius; at that limit
  // the capsule is a sphere.
  _height = std::max(height, 2.0f * _radius);
  _yOffset = yOffset;
  ApplyCapsule();
}

void CharacterMotor::ApplyCapsule() {
  // Bullet wants the length of the cylinder part alone: radius 0.5 and height 2 give 1.
  _shape->capsule = std::make_unique<btCapsuleShape>(_radius, _height - 2.0f * _radius);
  _shape->probe.setCollisionShape(_shape->capsule.get());
  if (CapsuleCollider* c = _capsule.Get()) {
    c->SetRadius(_radius);
    c->SetHeight(_height);
    c->SetDirection(1);
    c->SetCenter({0.0f, _yOffset, 0.0f});
  }
}

Rigidbody* CharacterMotor::AttachedRigidbody() const { return _attachedBody.Get(); }

// The longer wait wins, so a short call cannot cut an earlier one short.
void CharacterMotor::ForceUnground(float time) { _ungroundTime = std::max(_ungroundTime, time); }

void CharacterMotor::SetPosition(Vec3 position, bool bypassInterpolation) {
  _position = position;
  if (!bypassInterpolation) return;  // the next poses shown blend from the old one
  _previousPosition = position;
  transform().SetPosition(position);
  // Without this the next TakeTransformIfMoved would take this write for an outside move and
  // replace the simulated rotation with the one shown.
  _shownChange = transform().ChangeCount();
  if (bodySlot != nullptr) bodySlot->teleport = true;
}

void CharacterMotor::SetRotation(Quat rotation, bool bypassInterpolation) {
  _rotation = glm::normalize(rotation);
  if (!bypassInterpolation) return;
  _previousRotation = _rotation;
  transform().SetRotation(_rotation);
  _shownChange = transform().ChangeCount();
  if (bodySlot != nullptr) bodySlot->teleport = true;
}

void CharacterMotor::SetPositionAndRotation(Vec3 position, Quat rotation, bool bypassInterpolation) {
  SetPosition(position, bypassInterpolation);
  SetRotation(rotation, bypassInterpolation);
}

void CharacterMotor::Awake() {
  _world = &PhysicsWorld::Get();
  CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
  if (capsule == nullptr) capsule = &gameObject().AddComponent<CapsuleCollider>();
  _capsule = capsule;
  ApplyCapsule();
  // Matches no real change count, so the next line reads the starting pose from the transform.
  _shownChange = UINT64_MAX;
  TakeTransformIfMoved();
}

void CharacterMotor::OnEnable() {
  // Picks up moves made while the motor was disabled, before the world starts stepping it.
  TakeTransformIfMoved();
  _world->AddMotor(*this);
}

void CharacterMotor::OnDisable() { _world->RemoveMotor(*this); }

void CharacterMotor::OnDestroy() {
  // The world is still null if the object is destroyed before Awake.
  if (_world != nullptr) _world->RemoveMotor(*this);
}

void CharacterMotor::TakeTransformIfMoved() {
  const Transform& t = transform();
  if (t.ChangeCount() == _shownChange) return;
  // Both poses are set, so nothing blends from the old place to the new one.
  _position = _previousPosition = t.Position();
  _rotation = _previousRotation = t.Rotation();
  _shownChange = t.ChangeCount();
  if (bodySlot != nullptr) bodySlot->teleport = true;
}

uint32_t CharacterMotor::CollisionMask() const { return _world->LayerCollisionMask(gameObject().Layer()); }

bool CharacterMotor::IsStable(Vec3 normal, const Collider* collider) const {
  if (collider == nullptr || (stableGroundLayers & (1 << collider->gameObject().Layer())) == 0) return false;
  // The clamp keeps a vertical wall from counting as ground whatever the setting. At 60 degrees
  // the limit is 0.5, and the small tolerance below lets a slope of exactly that angle pass
  // despite rounding.
  const float cosLimit = std::cos(glm::radians(std::clamp(maxStableSlopeAngle, 0.0f, 89.9f)));
  return glm::dot(normal, CharacterUp()) >= cosLimit - 1e-5f;
}

void CharacterMotor::Simulate(float dt) {
  TakeTransformIfMoved();
  // The pose before this step is where ShowPose starts its blend.
  _previousPosition = _position;
  _previousRotation = _rotation;
  CharacterMotorDriver* driver = _driver.Get();
  if (driver != nullptr) driver->BeforeCharacterUpdate(dt);

  ResolveOverlaps();
  // Saved before ProbeGround resets the report, because snapping depends on whether the last step
  // ended on stable ground.
  _lastGrounding = _grounding;
  ProbeGround(dt);
  // The driver is looked up again before each call, since a callback may have replaced or
  // destroyed it.
  if ((driver = _driver.Get()) != nullptr) driver->PostGroundingUpdate(dt);
  UpdateAttachedBody();
  if ((driver = _driver.Get()) != nullptr) driver->UpdateVelocity(_baseVelocity, dt);
  Move(Velocity() * dt);
  if ((driver = _driver.Get()) != nullptr) driver->UpdateRotation(_rotation, dt);
  _rotation = glm::normalize(_rotation);
  if ((driver = _driver.Get()) != nullptr) driver->AfterCharacterUpdate(dt);

  // The capsule's kinematic body takes this pose in the step that follows.
  transform().SetPositionAndRotation(_position, _rotation);
  _shownChange = transform().ChangeCount();
}

void CharacterMotor::ShowPose() {
  TakeTransformIfMoved();
  Vec3 p = _position;
  Quat q = _rotation;
  if (interpolate) {
    const Runtime& rt = Runtime::Current();
    // With the last step at 1.00 s, game time 1.005 s and a 0.02 s step, alpha is 0.25: a quarter
    // of the way from the previous pose to the current one.
    const float alpha = static_cast<float>(
        std::clamp((rt.GameTime() - rt.FixedTime()) / Runtime::kFixedDeltaTime, 0.0, 1.0));
    p = glm::mix(_previousPosition, _position, alpha);
    q = glm::slerp(_previousRotation, _rotation, alpha);
  }
  Transform& t = transform();
  // A pose already shown is not written again, so a character at rest does not raise the
  // transform's change count.
  if (t.Position() == p && t.Rotation() == q) return;
  t.SetPositionAndRotation(p, q);
  _shownChange = t.ChangeCount();
}

namespace {

btTransform CapsulePose(Vec3 position, Quat rotation, float yOffset) {
  // The offset turns with the character, so the pivot stays at the capsule's foot when it leans.
  return ToBt(position + rotation * Vec3(0.0f, yOffset, 0.0f), rotation);
}

// Bullet's cast normals stray by a fraction of a degree; the exact shapes give the true one.
void RefineNormal(detail::SweepHit& hit, Vec3 centreAtHit, Vec3 up, float halfSegment) {
  const Vec3 n = hit.slot->collider->Geometry().SeparationNormal(centreAtHit - up * halfSegment,
                                                                  centreAtHit + up * halfSegment);
  // The exact normal is used only when it lies within 60 degrees of the swept one (dot above 0.5);
  // otherwise it probably belongs to another side, and Bullet's is kept.
  if (n != kVecZero && glm::dot(n, hit.normal) > 0.5f) hit.normal = n;
}

}  // namespace

void CharacterMotor::ResolveOverlaps() {
  PhysicsWorld::Impl& w = *_world->_impl;
  // Pushing out of one collider can push into another, so this repeats, up to four times. The
  // extra kSkin leaves a gap for the sweeps that follow.
  for (int i = 0; i < 4; ++i) {
    _shape->probe.setWorldTransform(CapsulePose(_position, _rotation, _yOffset));
    Vec3 push;
    if (!w.Penetration(_shape->probe, CollisionMask(), bodySlot, push)) return;
    _position += push + SafeNormalize(push) * kSkin;
  }
}

void CharacterMotor::ProbeGround(float dt) {
  _grounding = {};
  // While this runs the report stays empty, so the character counts as airborne. The default 0.1 s
  // lasts about five steps.
  if (_ungroundTime > 0.0f) {
    _ungroundTime -= dt;
    return;
  }
  const bool snapping = _lastGrounding.isStableOnGround;
  float probe = kMinGroundProbe + std::max(0.0f, groundDetectionExtraDistance);
  // A character already on the ground looks 0.3 down by default and so follows a small step, while
  // a falling one is caught only within 0.04.
  if (snapping) probe = std::max(probe, groundSnappingDistance);
  detail::SweepHit hit;
  const Vec3 up = CharacterUp();
  if (!_world->_impl->SweepCapsule(*_shape->capsule, CapsulePose(_position, _rotation, _yOffset), -up * probe,
                                   CollisionMask(), bodySlot, hit))
    return;
  RefineNormal(hit, _position + _rotation * Vec3(0, _yOffset, 0) - up * hit.distance, up, _height * 0.5f - _radius);
  Collider* collider = hit.slot->collider;
  _grounding.foundAnyGround = true;
  _grounding.groundNormal = hit.normal;
  _grounding.groundPoint = hit.point;
  _grounding.groundCollider = collider;
  // Steep ground is still reported as found, but the capsule is not snapped to it.
  if (!IsStable(hit.normal, collider)) return;
  _grounding.isStableOnGround = true;
  // Stand kSkin above the ground: down onto it while snapping, up when too close.
  _position -= up * (hit.distance - kSkin);
}

void CharacterMotor::UpdateAttachedBody() {
  Rigidbody* ground = nullptr;
  if (_grounding.isStableOnGround && _grounding.groundCollider) {
    const detail::ColliderSlot* slot = _grounding.groundCollider->_slot;
    if (slot != nullptr && slot->body != nullptr) ground = slot->body->rigidbody;
  }
  // Taken at the character's position, so a turning platform counts with its speed at that point.
  const Vec3 now = ground != nullptr ? ground->GetPointVelocity(_position) : Vec3(0.0f);
  // Stepping off a platform moving at 3 with a base velocity of 2 makes the base 5 and the
  // attached velocity 0, so the sum stays 5. This needs the old _attachedVelocity, which is
  // overwritten only afterwards.
  if (ground != _attachedBody.Get()) {
    // Stepping on or off a moving body keeps the velocity the character had.
    _baseVelocity += _attachedVelocity - now;
    _attachedBody = ground;
  }
  _attachedVelocity = now;
}

// Each pass sweeps the remaining way, stops kSkin before the hit, removes the part pointing into
// the surface and tries again with the rest. Movement left after the last pass is dropped.
void CharacterMotor::Move(Vec3 delta) {
  PhysicsWorld::Impl& w = *_world->_impl;
  const Vec3 up = CharacterUp();
  const uint32_t mask = CollisionMask();
  Vec3 remaining = delta;
  // The max gives at least one pass, even if the setting is 0 or negative.
  for (int i = 0; i < std::max(1, maxMovementIterations); ++i) {
    const float length = glm::length(remaining);
    if (length < 1e-6f) return;
    detail::SweepHit hit;
    if (!w.SweepCapsule(*_shape->capsule, CapsulePose(_position, _rotation, _yOffset), remaining, mask, bodySlot, hit)) {
      _position += remaining;
      return;
    }
    const Vec3 dir = remaining / length;
    RefineNormal(hit, _position + _rotation * Vec3(0, _yOffset, 0) + dir * hit.distance, up, _height * 0.5f - _radius);
    // For a move of 0.12 with a hit at 0.05, the capsule travels 0.04 and 0.08 remains. A hit
    // nearer than kSkin gives 0 and no step backward.
    const float travel = std::max(0.0f, hit.distance - kSkin);
    _position += dir * travel;
    remaining = dir * (length - travel);

    Vec3 n = hit.normal;
    if (!IsStable(n, hit.slot->collider) && _grounding.isStableOnGround) {
      // A wall under a grounded character: slide along it, never up it.
      const Vec3 flat = n - up * glm::dot(n, up);
      // A ceiling's flattened normal is almost zero and cannot be normalized, so its real normal
      // stays.
      if (glm::dot(flat, flat) > 1e-8f) n = glm::normalize(flat);
    }
    // Only motion into the surface is removed: (0.08, 0, 0.06) against a normal of (-1, 0, 0)
    // leaves (0, 0, 0.06).
    if (const float into = glm::dot(remaining, n); into < 0.0f) remaining -= n * into;
    // The stored velocity loses the same part, so speed into a wall or ceiling does not carry over
    // to the next step.
    if (const float into = glm::dot(_baseVelocity, n); into < 0.0f) _baseVelocity -= n * into;
  }
}

}  // namespace engine
