#pragma once
// A box: `Size()` along the object's own axes, centred at `Center()` in the object's space,
// both scaled by the object's lossy scale.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec3 Center() const { return _center; }
  void SetCenter(Vec3 center);
  Vec3 Size() const { return _size; }
  /// Negative components count as their absolute value.
  void SetSize(Vec3 size);

  ShapeGeometry Geometry() const override;

 private:
  Vec3 _center{0.0f};
  Vec3 _size{1.0f};
};

}  // namespace engine
