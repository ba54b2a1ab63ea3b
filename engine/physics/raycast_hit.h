#pragma once
// What a ray cast found. The collider pointer is valid for the call that got the hit; keep a
// Handle for longer.

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  /// Where the ray met the collider's surface (world).
  Vec3 point{0.0f};
  /// The surface normal there, unit length, pointing out of the collider.
  Vec3 normal{0.0f};
  /// From the ray's origin to `point`.
  float distance = 0.0f;
  Collider* collider = nullptr;

  /// The collider's object.
  GameObject& gameObject() const;
  Transform& transform() const;
  /// The body the collider belongs to, or null for a static collider.
  Rigidbody* rigidbody() const;
};

}  // namespace engine
