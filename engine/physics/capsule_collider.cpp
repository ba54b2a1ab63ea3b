/*
 * Setters store the capsule in object space and report each change through ShapeChanged; Geometry
 * combines those numbers with the object's transform into a world-space capsule.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/transform.h"

namespace engine {

void CapsuleCollider::SetCenter(Vec3 center) {
  _center = center;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  _radius = std::abs(radius);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  _height = std::abs(height);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  assert(axis >= 0 && axis <= 2 && "a capsule's direction is 0 (x), 1 (y) or 2 (z)");
  _direction = std::clamp(axis, 0, 2);
  ShapeChanged();
}

ShapeGeometry CapsuleCollider::Geometry() const {
  const Transform& t = transform();
  const Vec3 s = glm::abs(t.LossyScale());
  // i is the capsule's axis, j and k are the other two: direction 1 gives j = 2 and k = 0.
  const int i = _direction, j = (i + 1) % 3, k = (i + 2) % 3;
  ShapeGeometry g;
  g.kind = ShapeGeometry::Kind::Capsule;
  g.center = WorldCenter(_center);
  // The shape's frame has its local y along the capsule's axis.
  static const Quat kAlign[3] = {AngleAxis(-90.0f, kVecForward), kQuatIdentity, AngleAxis(90.0f, kVecRight)};
  g.rotation = glm::normalize(t.Rotation() * kAlign[i]);
  g.radius = _radius * std::max(s[j], s[k]);
  // Half the distance between the two end-sphere centres. Radius 0.5 and height 2 at scale 1 give
  // 0.5; height 0.8 gives -0.1, clamped to 0, so a and b coincide.
  const float half = std::max(0.0f, _height * s[i] * 0.5f - g.radius);
  const Vec3 axis = g.rotation * kVecUp;
  g.a = g.center - axis * half;
  g.b = g.center + axis * half;
  return g;
}

}  // namespace engine
