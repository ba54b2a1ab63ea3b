#pragma once
// The pose of a scene object and its place in the hierarchy. Every GameObject has exactly one.
// World values are cached and recomputed on demand after any change up the hierarchy.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : _owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *_owner; }

  // World pose.
  Vec3 Position() const;
  void SetPosition(Vec3 position);
  Quat Rotation() const;
  void SetRotation(Quat rotation);
  void SetPositionAndRotation(Vec3 position, Quat rotation);
  /// As SetPositionAndRotation, for the listener of this transform writing a pose it took from
  /// elsewhere (a body's pose after a physics step): that listener is not told of its own
  /// write; those below are told as ever.
  void SetPositionAndRotationAsListener(Vec3 position, Quat rotation);
  Vec3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Euler(degrees)); }
  /// World scale as the product of the local scales up the hierarchy (no skew).
  Vec3 LossyScale() const;

  // Local pose, relative to the parent.
  Vec3 LocalPosition() const { return _localPosition; }
  void SetLocalPosition(Vec3 position);
  Quat LocalRotation() const { return _localRotation; }
  void SetLocalRotation(Quat rotation);
  Vec3 LocalEulerAngles() const { return ToEuler(_localRotation); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Euler(degrees)); }
  Vec3 LocalScale() const { return _localScale; }
  void SetLocalScale(Vec3 scale);

  Vec3 Forward() const { return Rotation() * kVecForward; }
  Vec3 Right() const { return Rotation() * kVecRight; }
  Vec3 Up() const { return Rotation() * kVecUp; }

  /// Turns the object so that its forward points at `target`, its up toward `worldUp`.
  void LookAt(Vec3 target, Vec3 worldUp = kVecUp);
  void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }
  /// Rotates by Euler angles about the object's own axes.
  void Rotate(Vec3 degrees) { SetLocalRotation(_localRotation * Euler(degrees)); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
  const Mat4& LocalToWorld() const;

  // Hierarchy.
  Transform* Parent() const { return _parent; }
  /// Moves this object under `parent` (null: to the scene root). With `worldPositionStays` the
  /// world pose is kept and the local pose recomputed; otherwise the local pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return _children.size(); }
  Transform& Child(size_t index) const { return *_children.at(index); }
  using ChildList = std::vector<Transform*, pool::Allocator<Transform*>>;
  const ChildList& Children() const { return _children; }
  /// The first direct child with this name, or null.
  Transform* Find(std::string_view name) const;
  bool IsChildOf(const Transform& ancestor) const;
  size_t SiblingIndex() const;
  Transform& Root();

  /// Whether the world pose changed since ClearHasChanged (true for a new transform).
  bool HasChanged() const { return ChangeCount() != _clearedAt; }
  void ClearHasChanged() { _clearedAt = ChangeCount(); }

  /// Goes up on every change of the world pose (also one made through a parent). Readers that
  /// must not miss a change keep the count they last saw, instead of clearing the shared flag
  /// above, so two readers never hide a change from each other. Costs a walk up the hierarchy.
  uint64_t ChangeCount() const;
  /// Goes up on every change of any transform's world pose: equal counts mean nothing moved.
  static uint64_t GlobalChangeCount();
  /// Goes up on every change of the world pose of a transform that has a listener (below),
  /// whether or not the listener is told, and whenever a listener is set or taken off: a reader
  /// of transforms that all have listeners sees an equal count only if none of them moved.
  static uint64_t ListenedChangeCount();

  /// Told of the changes of the world pose as they happen (as often as ChangeCount goes up), for
  /// a reader that follows a few moving transforms among thousands still ones (the physics
  /// world) rather than looking at every count. One per transform; whoever sets it clears it
  /// before it goes.
  class ChangeListener {
   public:
    virtual void TransformChanged(Transform& transform) = 0;

   protected:
    ~ChangeListener() = default;
  };
  ChangeListener* Listener() const { return _listener; }
  void SetListener(ChangeListener* listener);

 private:
  friend class Scene;
  friend class GameObject;
  /// Its own local pose changed; its own listener is told unless `tellListener` is false.
  void MarkDirty(bool tellListener = true);
  /// Its world pose changed: its listener is told (unless `tellListener` is false); so are
  /// those below, and the cached poses below are dropped. Below a transform whose cache is
  /// dropped already (and so is every cache under it) only the branches that hold a listener
  /// are visited.
  void WorldChanged(bool tellListener = true);
  /// Adds `delta` to the listener count of this transform and those above it.
  void CountListeners(int32_t delta);
  void UpdateCache() const;
  /// The local pose that gives this world pose, with no change marked.
  void SetPose(Vec3 position, Quat rotation);

  GameObject* _owner;
  Transform* _parent = nullptr;
  ChildList _children;
  Vec3 _localPosition{0.0f};
  Quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 _localScale{1.0f};

  // The world pose's change count is the sum of the own counts up the hierarchy: a move of a
  // parent changes it without a visit to every transform below. A reparent sets the own count
  // so that the sum still goes up (wrapping is fine: only the sum is read).
  uint64_t _ownChanges = 0;
  uint64_t _clearedAt = UINT64_MAX;
  ChangeListener* _listener = nullptr;
  int32_t _listenersBelow = 0;  // listeners on this transform and below it
  mutable bool _dirty = true;
  mutable bool _cleanChild = false;  // a child's cache may be clean (set as one is computed)
  // The inverse of _world, made at the first InverseTransformPoint after _world was: each of a
  // parent's children placed in world space asks for it.
  mutable bool _inverseValid = false;
  mutable Mat4 _world{1.0f};
  mutable Mat4 _inverseWorld{1.0f};
  mutable Vec3 _worldPosition{0.0f};
  mutable Quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 _worldScale{1.0f};
};

}  // namespace engine
