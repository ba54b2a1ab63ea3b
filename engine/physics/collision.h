#pragma once
// What a receiver is told about a collision that began. Pointers are valid during the call.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vec3 point{0.0f};
  /// Unit length, pointing from the other collider toward the receiving one.
  Vec3 normal{0.0f};
  /// Negative while the two overlap.
  float separation = 0.0f;
};

struct Collision {
  /// The collider touched (the other side).
  Collider* collider = nullptr;
  /// Its body, or null when it is static.
  Rigidbody* rigidbody = nullptr;
  /// The points of the first step of contact.
  std::vector<ContactPoint> contacts;
  /// The total impulse the contact applied in that step (N s), pushing the receiving side.
  Vec3 impulse{0.0f};

  GameObject& gameObject() const;
  Transform& transform() const;
};

}  // namespace engine
