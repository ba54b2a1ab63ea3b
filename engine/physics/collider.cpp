#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Collider::SetIsTrigger(bool trigger) {
  if (_isTrigger == trigger) return;
  _isTrigger = trigger;
  ShapeChanged();
}

Bounds Collider::WorldBounds() const {
  if (!IsActiveAndEnabled()) return {};
  return Geometry().WorldBounds();
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (_world == nullptr || _slot == nullptr) return nullptr;
  return _world->AttachedRigidbody(*this);
}

void Collider::Awake() {
  _world = &PhysicsWorld::Get();
  // Registered now, before OnEnable, so that game components waking in the same copy can
  // already query this collider. The world rechecks it until OnEnable comes.
  if (IsActiveAndEnabled()) _world->AddCollider(*this, true);
}

void Collider::OnEnable() { _world->AddCollider(*this, false); }
void Collider::OnDisable() { _world->RemoveCollider(*this); }
void Collider::OnDestroy() {
  if (_world != nullptr) _world->RemoveCollider(*this);
}

uint64_t Collider::NextShapeStamp() {
  static uint64_t last = 0;
  return ++last;
}

void Collider::ShapeChanged() {
  _shapeStamp = NextShapeStamp();
  if (_world != nullptr && _slot != nullptr) _world->ColliderChanged(*this);
}

Vec3 Collider::WorldCenter(Vec3 localCenter) const { return transform().TransformPoint(localCenter); }

}  // namespace engine
