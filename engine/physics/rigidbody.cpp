/*
 * Holds a body's settings and gathers its forces, while the physics world does the simulating.
 * Setters store the value and tell the world through one of two notices, settings or structure.
 * Forces pile up in sums that the world is asked to collect at its next step, so adding one does
 * not change the velocity at once. Velocities set directly do reach an existing Bullet body
 * immediately. Until Awake finds the world, everything stays in the fields.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {
btRigidBody* BulletBody(const detail::BodySlot* slot) {
  // Null also for a body that exists but is out of the Bullet world, where sleeping and waking
  // mean nothing.
  return slot != nullptr && slot->body && slot->inWorld ? slot->body.get() : nullptr;
}
}  // namespace

void Rigidbody::SetMass(float mass) {
  // Zero or negative mass becomes 1e-7, so the mass stays positive.
  _mass = std::max(mass, 1e-7f);
  StructureChanged();
}

void Rigidbody::SetDrag(float drag) {
  _drag = std::max(drag, 0.0f);
  SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
  _angularDrag = std::max(drag, 0.0f);
  SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
  _useGravity = use;
  SettingsChanged();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Setting the same value again must not stop a moving body.
  if (_isKinematic == kinematic) return;
  _isKinematic = kinematic;
  // Either way the body starts from rest: a kinematic body's velocity only described its moves.
  _velocity = _angularVelocity = Vec3(0.0f);
  if (bodySlot != nullptr && bodySlot->body) {
    bodySlot->body->setLinearVelocity(btVector3(0, 0, 0));
    bodySlot->body->setAngularVelocity(btVector3(0, 0, 0));
  }
  StructureChanged();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  _constraints = constraints;
  SettingsChanged();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  const auto bits = static_cast<uint32_t>(_constraints);
  const auto rot = static_cast<uint32_t>(RigidbodyConstraints::FreezeRotation);
  // Touches the rotation bits alone; other constraints stay as they were.
  SetConstraints(static_cast<RigidbodyConstraints>(freeze ? bits | rot : bits & ~rot));
}

Vec3 Rigidbody::Velocity() const {
  // Once a Bullet body exists its velocity is the current one; the field serves until then.
  if (bodySlot != nullptr && bodySlot->body) return FromBt(bodySlot->body->getLinearVelocity());
  return _velocity;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
  _velocity = velocity;
  if (bodySlot != nullptr && bodySlot->body && !_isKinematic) {
    bodySlot->body->setLinearVelocity(ToBt(velocity));
    // A sleeping body would otherwise not move with its new velocity.
    bodySlot->body->activate(true);
  }
}

Vec3 Rigidbody::AngularVelocity() const {
  if (bodySlot != nullptr && bodySlot->body) return FromBt(bodySlot->body->getAngularVelocity());
  return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond) {
  _angularVelocity = radiansPerSecond;
  if (bodySlot != nullptr && bodySlot->body && !_isKinematic) {
    bodySlot->body->setAngularVelocity(ToBt(radiansPerSecond));
    bodySlot->body->activate(true);
  }
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  // From the object's current pose, which may be newer than Bullet's.
  const Transform& t = transform();
  if (bodySlot == nullptr) return t.Position();
  // The offset is turned by the object's rotation but not scaled.
  return t.Position() + t.Rotation() * FromBt(bodySlot->massFrame.getOrigin());
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  // Spin adds to the linear part: turning at (0, 2, 0), a point 3 along x from the centre gains
  // (0, 0, -6).
  return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (_isKinematic) return;
  // Each mode has its own sum, as mass and step time count differently in each.
  switch (mode) {
    case ForceMode::Force: _force += force; break;
    case ForceMode::Acceleration: _acceleration += force; break;
    case ForceMode::Impulse: _impulse += force; break;
    case ForceMode::VelocityChange: _velocityChange += force; break;
  }
  ForcesAdded();
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
  if (_isKinematic) return;
  AddForce(force, mode);
  // The lever arm makes the spin: 10 up, applied 2 along x from the centre, gives torque (0, 0,
  // 20).
  AddTorque(glm::cross(position - WorldCenterOfMass(), force), mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (_isKinematic) return;
  switch (mode) {
    case ForceMode::Force: _torque += torque; break;
    case ForceMode::Acceleration: _angularAcceleration += torque; break;
    case ForceMode::Impulse: _angularImpulse += torque; break;
    case ForceMode::VelocityChange: _angularVelocityChange += torque; break;
  }
  ForcesAdded();
}

void Rigidbody::AddExplosionForce(float explosionForce, Vec3 position, float explosionRadius, float upwardsModifier,
                                  ForceMode mode) {
  if (_isKinematic) return;
  const Vec3 centre = WorldCenterOfMass();
  const float distance = glm::length(centre - position);
  float scale = 1.0f;
  // Linear falloff: radius 10 at distance 4 leaves 0.6 of the force, and the edge gets none. A
  // radius of zero or less means full force at any distance.
  if (explosionRadius > 0.0f) {
    if (distance >= explosionRadius) return;
    scale = 1.0f - distance / explosionRadius;
  }
  // Lowering the source tilts the push upwards; the falloff above still uses the real position.
  Vec3 dir = centre - (position - kVecUp * upwardsModifier);
  // A centre on the source has no direction to normalize, so it is pushed up.
  dir = glm::dot(dir, dir) > 1e-12f ? glm::normalize(dir) : kVecUp;
  AddForce(dir * (explosionForce * scale), mode);
}

bool Rigidbody::IsSleeping() const {
  const btRigidBody* b = BulletBody(bodySlot);
  return b != nullptr && !_isKinematic && !b->isActive();
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = BulletBody(bodySlot)) b->activate(true);
}

void Rigidbody::Awake() {
  _world = &PhysicsWorld::Get();
  if (IsActiveAndEnabled()) _world->AddBody(*this, true);
  // Forces added before it woke wait with the others.
  const Vec3 zero(0.0f);
  // The world was still null when these were added, so they were summed but never queued.
  if (_force != zero || _acceleration != zero || _impulse != zero || _velocityChange != zero || _torque != zero ||
      _angularAcceleration != zero || _angularImpulse != zero || _angularVelocityChange != zero)
    ForcesAdded();
}

void Rigidbody::OnEnable() { _world->AddBody(*this, false); }
void Rigidbody::OnDisable() { _world->RemoveBody(*this); }
void Rigidbody::OnDestroy() {
  // Null when Awake never ran, so there is nothing to leave.
  if (_world == nullptr) return;
  _world->RemoveBody(*this);
  // Disabling keeps waiting forces; only destruction drops them.
  _world->ForgetForces(*this);
}

void Rigidbody::ForcesAdded() {
  if (_world != nullptr) _world->QueueForces(*this);
}

void Rigidbody::SettingsChanged() {
  if (_world != nullptr) _world->BodyChanged(*this, false);
}

void Rigidbody::StructureChanged() {
  if (_world != nullptr) _world->BodyChanged(*this, true);
}

}  // namespace engine
