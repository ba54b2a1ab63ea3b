#include "engine/physics/collider.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"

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

bool Collider::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) const {
  if (_slot == nullptr || !IsActiveAndEnabled()) return false;
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance >= 0.0f)) return false;
  const Vec3 dir = direction / length;
  // The world's ray is a finite segment as well.
  const auto h = Geometry().Raycast(origin, dir, std::min(maxDistance, 1e6f));
  if (!h) return false;
  hit.distance = h->distance;
  hit.point = origin + dir * h->distance;
  hit.normal = h->normal;
  hit.collider = const_cast<Collider*>(this);
  return true;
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
