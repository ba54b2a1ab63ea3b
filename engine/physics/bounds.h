#pragma once
// An axis-aligned box in world space, as a centre and a size.

#include "engine/core/math.h"

namespace engine {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 size{0.0f};

  Vec3 Extents() const { return size * 0.5f; }
  Vec3 Min() const { return center - Extents(); }
  Vec3 Max() const { return center + Extents(); }
  bool Contains(Vec3 point) const {
    const Vec3 lo = Min(), hi = Max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x && point.y <= hi.y &&
           point.z <= hi.z;
  }
  static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

}  // namespace engine
