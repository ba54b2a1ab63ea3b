#pragma once
// A virtual camera: a place the main camera can be put. It asks for its own object's world pose,
// or, with a follow target, the target's position plus a world-space offset (its rotation stays
// its own). The camera brain on the main camera makes the enabled one with the highest priority
// live and blends the main camera to it; among equal priorities the one enabled last wins.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Transform;

class VirtualCamera : public Component {
 public:
  int Priority() const { return _priority; }
  void SetPriority(int priority) { _priority = priority; }

  /// Vertical field of view in degrees that the main camera takes while this one is live.
  float FieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees);

  /// Null: none (or the target was destroyed).
  Transform* Follow() const;
  void SetFollow(Transform* target);
  Vec3 FollowOffset() const { return _followOffset; }
  void SetFollowOffset(Vec3 offset) { _followOffset = offset; }

  /// Moves this camera's object onto its follow target (plus the offset), if it has one. The
  /// camera system does this every frame before choosing and blending.
  void UpdateFollow();

  /// The pose it asks for: its object's world position and rotation.
  Vec3 Position() const;
  Quat Rotation() const;

  /// When this camera was last enabled (larger is later); breaks priority ties.
  uint64_t ActivationOrder() const { return _activation; }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  int _priority = 10;
  float _fieldOfView = 60.0f;
  Handle<GameObject> _follow;
  Vec3 _followOffset{0.0f};
  uint64_t _activation = 0;
};

}  // namespace engine
