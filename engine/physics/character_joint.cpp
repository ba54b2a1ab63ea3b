/*
 * Keeps a Bullet cone-twist constraint between this object's body and the connected body, or the
 * world if none was set. Setters only drop the constraint and report the change to PhysicsWorld;
 * Rebuild makes it again from the current settings and poses. Awake stores the world that the
 * enable and disable steps register with.
 */
#include "engine/physics/character_joint.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::ToBt;

CharacterJoint::CharacterJoint() = default;
CharacterJoint::~CharacterJoint() { DropConstraint(); }

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
  _connected = body;
  // Remembers that a body was asked for. Once that body is gone its handle reads null, and without
  // this flag Rebuild would pin the object to the world instead.
  _hadConnected = body != nullptr;
  Changed();
}

void CharacterJoint::SetAnchor(Vec3 anchor) {
  _anchor = anchor;
  Changed();
}

void CharacterJoint::SetAxis(Vec3 axis) {
  // A zero axis has no direction, so the previous one is kept.
  if (glm::dot(axis, axis) > 1e-12f) _axis = glm::normalize(axis);
  Changed();
}

void CharacterJoint::SetLimits(float twistDegrees, float swing1Degrees, float swing2Degrees) {
  _twistLimit = std::clamp(twistDegrees, 0.0f, 180.0f);
  _swing1Limit = std::clamp(swing1Degrees, 0.0f, 180.0f);
  _swing2Limit = std::clamp(swing2Degrees, 0.0f, 180.0f);
  Changed();
}

void CharacterJoint::Awake() { _world = &PhysicsWorld::Get(); }

void CharacterJoint::OnEnable() {
  _registered = true;
  _world->AddJoint(*this);
}

void CharacterJoint::OnDisable() {
  _registered = false;
  _world->RemoveJoint(*this);
}

void CharacterJoint::OnDestroy() {
  if (_world != nullptr) _world->RemoveJoint(*this);
}

void CharacterJoint::Changed() {
  // Before the joint is registered there is nothing to remake; Rebuild reads the fields when it
  // runs.
  if (_world == nullptr || !_registered) return;
  DropConstraint();  // made anew at the next sync
  _world->JointChanged(*this);
}

void CharacterJoint::DropConstraint() {
  _a = _b = nullptr;
  if (_constraint == nullptr) return;
  // Bullet's world keeps a plain pointer to the constraint, so it must be removed there before the
  // delete.
  if (_world != nullptr) _world->_impl->world.removeConstraint(_constraint);
  delete _constraint;
  _constraint = nullptr;
}

Rigidbody* CharacterJoint::OwnBody() {
  if (Rigidbody* own = _own.Get(); own != nullptr && own->Exists()) return own;
  _own = GetComponent<Rigidbody>();
  return _own.Get();
}

void CharacterJoint::Rebuild() {
  const Rigidbody* own = OwnBody();
  const Rigidbody* other = _connected.Get();
  const detail::BodySlot* a = own != nullptr ? own->bodySlot : nullptr;
  const detail::BodySlot* b = other != nullptr ? other->bodySlot : nullptr;
  // The slot pointers alone are not enough: a slot can get a new Bullet body while staying at the
  // same address, and the constraint refers to the old one. The build counts reveal that.
  if (_constraint != nullptr && a == _a && b == _b && a->builds == _aBuilds && (b == nullptr || b->builds == _bBuilds))
    return;  // as it was made
  DropConstraint();
  if (a == nullptr || !a->inWorld) return;
  // A connected body that is gone or outside the world leaves the joint without a constraint.
  if (_hadConnected && (b == nullptr || !b->inWorld)) return;

  // The joint's frame: at the anchor, its x along the twist axis.
  const Transform& t = transform();
  const Vec3 anchor = t.TransformPoint(_anchor);
  const Vec3 axis = SafeNormalize(t.Rotation() * _axis);
  const Quat toAxis = axis == kVecZero ? kQuatIdentity : Quat(kVecRight, axis);
  const btTransform frame = ToBt(anchor, toAxis);
  btRigidBody& bodyA = *a->body;
  btConeTwistConstraint* c = nullptr;
  if (b != nullptr) {
    btRigidBody& bodyB = *b->body;
    // The same world frame is expressed in each body's own space, so the pose the bodies have now
    // becomes the rest pose.
    c = new btConeTwistConstraint(bodyA, bodyB, bodyA.getWorldTransform().inverse() * frame,
                                  bodyB.getWorldTransform().inverse() * frame);
  } else {
    c = new btConeTwistConstraint(bodyA, bodyA.getWorldTransform().inverse() * frame);
  }
  // Bullet takes radians, with both swings before the twist, unlike SetLimits, which takes the
  // twist first.
  c->setLimit(glm::radians(_swing1Limit), glm::radians(_swing2Limit), glm::radians(_twistLimit));
  _constraint = c;
  _a = a;
  _b = b;
  _aBuilds = a->builds;
  _bBuilds = b != nullptr ? b->builds : 0;
  _world->_impl->world.addConstraint(c, true);  // the two bodies do not collide with each other
}

}  // namespace engine
