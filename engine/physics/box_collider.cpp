/*
 * Keeps a box's local centre and size, reports each change through ShapeChanged, and builds the
 * world-space shape from the current transform when asked.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/transform.h"

namespace engine {

void BoxCollider::SetCenter(Vec3 center) {
  _center = center;
  ShapeChanged();
}

void BoxCollider::SetSize(Vec3 size) {
  _size = glm::abs(size);
  ShapeChanged();
}

ShapeGeometry BoxCollider::Geometry() const {
  const Transform& t = transform();
  ShapeGeometry g;
  g.kind = ShapeGeometry::Kind::Box;
  g.center = WorldCenter(_center);
  g.rotation = t.Rotation();
  // A mirrored scale must not give negative extents: size 2 at scale -3 gives 3.
  g.halfExtents = glm::abs(_size * t.LossyScale()) * 0.5f;
  return g;
}

}  // namespace engine
