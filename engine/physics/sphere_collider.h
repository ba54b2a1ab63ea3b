#pragma once
// A sphere of `Radius()` around `Center()` (object space). A non-uniform scale uses its largest
// component for the radius, so the sphere stays a sphere.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Vec3 Center() const { return _center; }
  void SetCenter(Vec3 center);
  float Radius() const { return _radius; }
  void SetRadius(float radius);

  ShapeGeometry Geometry() const override;

 private:
  Vec3 _center{0.0f};
  float _radius = 0.5f;
};

}  // namespace engine
