/*
 * Turns a sphere set in object space into world-space geometry, and reports each change of centre
 * or radius through ShapeChanged once it is stored.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace engine {

void SphereCollider::SetCenter(Vec3 center) {
  _center = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  _radius = std::abs(radius);
  ShapeChanged();
}

ShapeGeometry SphereCollider::Geometry() const {
  const Transform& t = transform();
  // Mirroring makes scale components negative; their size is what counts for the radius.
  const Vec3 s = glm::abs(t.LossyScale());
  ShapeGeometry g;
  g.kind = ShapeGeometry::Kind::Sphere;
  g.center = WorldCenter(_center);
  g.rotation = t.Rotation();
  g.radius = _radius * std::max({s.x, s.y, s.z});
  return g;
}

}  // namespace engine
