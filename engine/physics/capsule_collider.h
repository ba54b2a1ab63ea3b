#pragma once
// A capsule: a cylinder with half-sphere ends, `Height()` long in total (ends included) along
// the object's axis `Direction()` (0 = x, 1 = y, 2 = z), around `Center()` (object space). The
// height scales with that axis, the radius with the larger of the other two. A height below
// twice the radius gives a sphere.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  Vec3 Center() const { return _center; }
  void SetCenter(Vec3 center);
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);
  int Direction() const { return _direction; }
  void SetDirection(int axis);

  ShapeGeometry Geometry() const override;

 private:
  Vec3 _center{0.0f};
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace engine
