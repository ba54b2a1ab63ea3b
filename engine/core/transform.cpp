/*
 * Stores each pose relative to the parent and works out the world pose only when it is asked for.
 * Setters write local values and call MarkDirty, which raises the change counters and drops cached
 * world poses down the subtree. Getters call UpdateCache, which refreshes the ancestors first.
 * Both walks stop early thanks to one rule: a clean cache has only clean ones above it.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
uint64_t g_changeCount = 0;  // main thread only, like every scene object
uint64_t g_listenedChangeCount = 0;
}  // namespace

uint64_t Transform::GlobalChangeCount() { return g_changeCount; }
uint64_t Transform::ListenedChangeCount() { return g_listenedChangeCount; }

// Sums the counts up to the root, so a moved ancestor shows without a visit to its descendants.
// Own counts of 3, 2 and 1 give 6; moving the root makes it 7.
uint64_t Transform::ChangeCount() const {
  uint64_t sum = 0;
  for (const Transform* t = this; t != nullptr; t = t->_parent) sum += t->_ownChanges;
  return sum;
}

void Transform::SetListener(ChangeListener* listener) {
  if (listener != _listener) ++g_listenedChangeCount;
  // The count changes only when a listener appears or goes; replacing one by another leaves it
  // alone.
  if ((_listener == nullptr) != (listener == nullptr)) CountListeners(listener != nullptr ? 1 : -1);
  _listener = listener;
}

// Includes the transform itself, so _listenersBelow covers its own listener and those of all
// descendants.
void Transform::CountListeners(int32_t delta) {
  for (Transform* t = this; t != nullptr; t = t->_parent) {
    t->_listenersBelow += delta;
    assert(t->_listenersBelow >= 0);
  }
}

void Transform::MarkDirty(bool tellListener) {
  ++_ownChanges;
  ++g_changeCount;
  WorldChanged(tellListener);
}

void Transform::WorldChanged(bool tellListener) {
  if (_listener != nullptr) {
    // Counted even when the listener itself is not told.
    ++g_listenedChangeCount;
    if (tellListener) _listener->TransformChanged(*this);
  }
  _dirty = true;
  // A clean cache has only clean ones above it: below a dropped one, every cache is dropped. So
  // the children are looked at only when one of them may be clean or a listener is below.
  if (!_cleanChild && _listenersBelow == (_listener != nullptr ? 1 : 0)) return;
  for (Transform* c : _children)
    if (!c->_dirty || c->_listenersBelow > 0) c->WorldChanged();
  // Every child is dirty by now; UpdateCache sets this again when a child is refreshed.
  _cleanChild = false;
}

void Transform::UpdateCache() const {
  if (!_dirty) return;
  if (_parent != nullptr) {
    // The ancestors come first, since the lines below read the parent's cached values.
    _parent->UpdateCache();
    // Without this, the parent's next change could skip its children and leave this cache stale.
    _parent->_cleanChild = true;
    _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
    // A plain per-axis product; only the matrix holds the exact result of rotated, uneven scales.
    _worldScale = _parent->_worldScale * _localScale;
    _world = _parent->_world * Trs(_localPosition, _localRotation, _localScale);
  } else {
    _worldRotation = _localRotation;
    _worldScale = _localScale;
    _world = Trs(_localPosition, _localRotation, _localScale);
  }
  _worldPosition = Vec3(_world[3]);
  _dirty = false;
  // The inverse is computed only when InverseTransformPoint needs it, then kept until the next
  // refresh.
  _inverseValid = false;
}

Vec3 Transform::Position() const {
  UpdateCache();
  return _worldPosition;
}

Quat Transform::Rotation() const {
  UpdateCache();
  return _worldRotation;
}

Vec3 Transform::LossyScale() const {
  UpdateCache();
  return _worldScale;
}

const Mat4& Transform::LocalToWorld() const {
  UpdateCache();
  return _world;
}

void Transform::SetPosition(Vec3 position) {
  SetLocalPosition(_parent != nullptr ? _parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quat rotation) {
  SetLocalRotation(_parent != nullptr ? glm::normalize(glm::inverse(_parent->Rotation()) * rotation)
                                      : glm::normalize(rotation));
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation) {
  SetPose(position, rotation);
  MarkDirty();
}

void Transform::SetPositionAndRotationAsListener(Vec3 position, Quat rotation) {
  SetPose(position, rotation);
  // Both change counters rise as usual; only the call to this transform's own listener is left
  // out.
  MarkDirty(false);
}

void Transform::SetPose(Vec3 position, Quat rotation) {
  // As SetPosition then SetRotation, with one change: the children below are marked once.
  if (_parent != nullptr) {
    _localPosition = _parent->InverseTransformPoint(position);
    // SetRotation and then SetLocalRotation would normalize twice; doing it once could differ in
    // the last bits.
    _localRotation = glm::normalize(glm::normalize(glm::inverse(_parent->Rotation()) * rotation));
  } else {
    _localPosition = position;
    _localRotation = glm::normalize(glm::normalize(rotation));
  }
}

void Transform::SetLocalPosition(Vec3 position) {
  _localPosition = position;
  MarkDirty();
}

void Transform::SetLocalRotation(Quat rotation) {
  _localRotation = glm::normalize(rotation);
  MarkDirty();
}

void Transform::SetLocalScale(Vec3 scale) {
  _localScale = scale;
  MarkDirty();
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  const Vec3 dir = target - Position();
  // A target closer than 0.000001 units gives no usable direction, so the rotation stays.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  UpdateCache();
  return Vec3(_world * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  UpdateCache();
  if (!_inverseValid) {
    _inverseWorld = glm::inverse(_world);
    _inverseValid = true;
  }
  return Vec3(_inverseWorld * Vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  assert((parent == nullptr || !parent->IsChildOf(*this)) &&
         "SetParent would make an object its own ancestor");
  // The world pose is read while the old parent is still linked.
  const Vec3 worldPos = Position();
  const Quat worldRot = Rotation();
  const Vec3 worldScale = LossyScale();

  const uint64_t changes = ChangeCount();
  const int32_t listeners = _listenersBelow;
  // Listeners in this subtree leave the counts of the old ancestors and join those of the new
  // ones.
  if (_parent != nullptr && listeners > 0) _parent->CountListeners(-listeners);
  _owner->GetScene().Reparent(*_owner, parent);
  if (_parent != nullptr && listeners > 0) _parent->CountListeners(listeners);
  // The count goes on from where it was (MarkDirty below adds the one for this move).
  _ownChanges = changes - (_parent != nullptr ? _parent->ChangeCount() : 0);

  // Otherwise the local pose is kept and the object moves along with its new parent.
  if (worldPositionStays) {
    if (parent != nullptr) {
      _localPosition = parent->InverseTransformPoint(worldPos);
      _localRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
      const Vec3 ps = parent->LossyScale();
      // A world scale of 6 under a parent scale of 2 gives 3; a zero axis gives 0 instead of a
      // division by zero.
      _localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0.0f, ps.y != 0 ? worldScale.y / ps.y : 0.0f,
                         ps.z != 0 ? worldScale.z / ps.z : 0.0f);
    } else {
      _localPosition = worldPos;
      _localRotation = worldRot;
      _localScale = worldScale;
    }
  }
  MarkDirty();
}

Transform* Transform::Find(std::string_view name) const {
  // Looks at direct children only and returns the first match.
  for (Transform* c : _children)
    if (c->_owner->Name() == name) return c;
  return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at the transform itself, so it counts as its own child; SetParent's assert relies on
  // that to refuse self-parenting.
  for (const Transform* t = this; t != nullptr; t = t->_parent)
    if (t == &ancestor) return true;
  return false;
}

size_t Transform::SiblingIndex() const {
  if (_parent == nullptr) return _owner->GetScene().RootIndex(*_owner);
  const auto& s = _parent->_children;
  return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_parent != nullptr) t = t->_parent;
  return *t;
}

}  // namespace engine
