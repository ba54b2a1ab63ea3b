#pragma once
// The world-space geometry of one collider and the exact tests the queries run on it. Queries
// use these rather than the physics library's convex casts, whose collision margins round box
// edges and blur distances by a few hundredths.

#include <optional>

#include "engine/core/math.h"
#include "engine/physics/bounds.h"

namespace engine {

struct ShapeGeometry {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 center{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 halfExtents{0.0f};  // box
  float radius = 0.0f;     // sphere, capsule
  Vec3 a{0.0f}, b{0.0f};   // capsule: the ends of its core segment

  struct RayHit {
    float distance;
    Vec3 normal;
  };
  /// The first point where the ray (unit `direction`) enters the shape within `maxDistance`.
  /// A ray that starts inside the shape does not hit it.
  std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const;
  /// True when the sphere and the shape share at least one point.
  bool OverlapsSphere(Vec3 sphereCenter, float sphereRadius) const;
  Bounds WorldBounds() const;
  /// The point of the shape nearest to `p` (`p` itself when it lies inside).
  Vec3 ClosestPoint(Vec3 p) const;
  /// The direction from the shape toward the segment from `a` to `b`, from their nearest
  /// points; zero when they overlap.
  Vec3 SeparationNormal(Vec3 a, Vec3 b) const;
};

/// Closest point to `p` on the segment from `a` to `b`.
Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b);

}  // namespace engine
