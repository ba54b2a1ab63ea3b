/*
 * Answers ray, overlap, nearest-point and bounds queries for one box, sphere or capsule in world
 * space. The public methods switch on `kind`; Raycast hands over to one helper per shape, and the
 * capsule helper reuses the sphere helper for its two ends. ClosestPointOnSegment reduces the
 * capsule cases to sphere cases and, together with ClosestPoint, drives the search in
 * SeparationNormal. Ray directions must have unit length, because the ray parameter is returned as
 * the distance.
 */
#include "engine/physics/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Solves |m + t * dir|² = r² as t² + 2bt + c = 0, whose leading term is 1 only for a unit `dir`.
// From (0, 0, -5) along +z at a unit sphere on the origin: c = 24, b = -5, disc = 1, so t = 4 with
// normal (0, 0, -1).
std::optional<ShapeGeometry::RayHit> RaySphere(Vec3 origin, Vec3 dir, float maxDistance, Vec3 center, float r) {
  const Vec3 m = origin - center;
  const float c = glm::dot(m, m) - r * r;
  if (c <= 0.0f) return std::nullopt;  // starts inside
  const float b = glm::dot(m, dir);
  if (b > 0.0f) return std::nullopt;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.0f) return std::nullopt;
  // The smaller root is the entry point. It cannot be negative here, since c > 0 and b <= 0 have
  // been established above.
  const float t = -b - std::sqrt(disc);
  if (t > maxDistance) return std::nullopt;
  const Vec3 p = origin + dir * t;
  return ShapeGeometry::RayHit{t, SafeNormalize(p - center)};
}

// Slab test in the box's own frame: the ray is inside the box between its latest entry and its
// earliest exit over the three axes. Rotation keeps lengths, so the distance found there also
// holds in world space. With half extents 1, a ray from (-3, 0, 0) along +x enters at 2, leaves at
// 4 and gets the normal -x.
std::optional<ShapeGeometry::RayHit> RayBox(Vec3 origin, Vec3 dir, float maxDistance, const ShapeGeometry& s) {
  const Quat inv = glm::inverse(s.rotation);
  const Vec3 o = inv * (origin - s.center);
  const Vec3 d = inv * dir;
  const Vec3 h = s.halfExtents;
  if (std::abs(o.x) <= h.x && std::abs(o.y) <= h.y && std::abs(o.z) <= h.z) return std::nullopt;  // inside
  float tEnter = -INFINITY, tExit = INFINITY;
  int axis = -1;
  float sign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the division below would blow up, and the ray is either
    // between the faces all along or misses the box.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return std::nullopt;
      continue;
    }
    const float inv_d = 1.0f / d[i];
    float t0 = (-h[i] - o[i]) * inv_d;
    float t1 = (h[i] - o[i]) * inv_d;
    float faceSign = -1.0f;  // entering through the -h face
    if (t0 > t1) {
      std::swap(t0, t1);
      faceSign = 1.0f;
    }
    // The strict comparison lets the lower axis supply the normal when a ray enters exactly
    // through an edge or corner.
    if (t0 > tEnter) {
      tEnter = t0;
      axis = i;
      sign = faceSign;
    }
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return std::nullopt;
  }
  // Origins inside the box have already returned, so a negative entry means the box lies behind
  // the ray.
  if (axis < 0 || tEnter < 0.0f || tEnter > maxDistance) return std::nullopt;
  Vec3 n(0.0f);
  n[axis] = sign;
  return ShapeGeometry::RayHit{tEnter, s.rotation * n};
}

// Treats the capsule as a cylinder side plus a sphere at each end and keeps the nearest hit. The
// inside test has to cover the whole capsule first: a ray starting near one end would otherwise
// hit the far sphere from within.
std::optional<ShapeGeometry::RayHit> RayCapsule(Vec3 origin, Vec3 dir, float maxDistance, const ShapeGeometry& s) {
  const float r = s.radius;
  const Vec3 closest = ClosestPointOnSegment(origin, s.a, s.b);
  if (glm::dot(origin - closest, origin - closest) <= r * r) return std::nullopt;  // starts inside

  std::optional<ShapeGeometry::RayHit> best;
  auto consider = [&](std::optional<ShapeGeometry::RayHit> h) {
    if (h && (!best || h->distance < best->distance)) best = h;
  };
  // The side: the infinite cylinder, kept where the foot of the hit point lies between the ends.
  const Vec3 axisVec = s.b - s.a;
  const float len = glm::length(axisVec);
  // A segment of almost no length has no usable axis; the two spheres then do all the work.
  if (len > 1e-6f) {
    const Vec3 u = axisVec / len;
    const Vec3 m = origin - s.a;
    // Removing the part along the axis turns the side into a circle test in the plane across it.
    // `dPerp` is generally shorter than 1, hence the full quadratic with A.
    const Vec3 dPerp = dir - u * glm::dot(dir, u);
    const Vec3 mPerp = m - u * glm::dot(m, u);
    const float A = glm::dot(dPerp, dPerp);
    const float B = glm::dot(mPerp, dPerp);
    const float C = glm::dot(mPerp, mPerp) - r * r;
    // With A near 0 the ray runs along the axis, and with C <= 0 it starts within the infinite
    // cylinder; either way it can enter only through an end.
    if (A > 1e-12f && C > 0.0f) {
      const float disc = B * B - A * C;
      if (disc >= 0.0f) {
        const float t = (-B - std::sqrt(disc)) / A;
        if (t >= 0.0f && t <= maxDistance) {
          const Vec3 p = origin + dir * t;
          const float along = glm::dot(p - s.a, u);
          if (along >= 0.0f && along <= len) {
            consider(ShapeGeometry::RayHit{t, SafeNormalize(p - (s.a + u * along))});
          }
        }
      }
    }
  }
  consider(RaySphere(origin, dir, maxDistance, s.a, r));
  consider(RaySphere(origin, dir, maxDistance, s.b, r));
  return best;
}

}  // namespace

// Projects `p` onto the line and clamps to the ends. For a = (0, 0, 0), b = (10, 0, 0) and p =
// (12, 3, 0), t is 1.2, clamped to 1, which gives b.
Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Avoids dividing by zero when both ends coincide.
  if (len2 < 1e-12f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// A hit at exactly `maxDistance` counts; the helpers reject only what lies beyond it.
std::optional<ShapeGeometry::RayHit> ShapeGeometry::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
  switch (kind) {
    case Kind::Sphere: return RaySphere(origin, direction, maxDistance, center, radius);
    case Kind::Box: return RayBox(origin, direction, maxDistance, *this);
    case Kind::Capsule: return RayCapsule(origin, direction, maxDistance, *this);
  }
  return std::nullopt;
}

// Compares squared distances, which saves the root; `<=` makes mere touching an overlap.
bool ShapeGeometry::OverlapsSphere(Vec3 c, float r) const {
  switch (kind) {
    case Kind::Sphere: {
      const float sum = radius + r;
      return glm::dot(c - center, c - center) <= sum * sum;
    }
    case Kind::Capsule: {
      const Vec3 q = ClosestPointOnSegment(c, a, b);
      const float sum = radius + r;
      return glm::dot(c - q, c - q) <= sum * sum;
    }
    case Kind::Box: {
      const Vec3 local = glm::inverse(rotation) * (c - center);
      // A centre inside the box clamps to itself, so its distance is 0 and it overlaps.
      const Vec3 q = glm::clamp(local, -halfExtents, halfExtents);
      return glm::dot(local - q, local - q) <= r * r;
    }
  }
  return false;
}

Vec3 ShapeGeometry::ClosestPoint(Vec3 p) const {
  switch (kind) {
    case Kind::Sphere: {
      const Vec3 d = p - center;
      const float len = glm::length(d);
      // Returning `p` for points within the radius also keeps a zero `len` out of the division.
      return len <= radius ? p : center + d / len * radius;
    }
    case Kind::Capsule: {
      const Vec3 s = ClosestPointOnSegment(p, a, b);
      const Vec3 d = p - s;
      const float len = glm::length(d);
      return len <= radius ? p : s + d / len * radius;
    }
    case Kind::Box: {
      const Vec3 local = glm::inverse(rotation) * (p - center);
      return center + rotation * glm::clamp(local, -halfExtents, halfExtents);
    }
  }
  return p;
}

// Projects back and forth between segment and shape. No projection can increase the gap, so it
// shrinks or stays the same; the fixed number of rounds bounds the cost and gives a close result,
// not an exact one.
Vec3 ShapeGeometry::SeparationNormal(Vec3 segA, Vec3 segB) const {
  // Alternate between the two convex sets; a few rounds reach their nearest points closely.
  Vec3 p = ClosestPointOnSegment(center, segA, segB);
  Vec3 q = ClosestPoint(p);
  for (int i = 0; i < 6; ++i) {
    p = ClosestPointOnSegment(q, segA, segB);
    q = ClosestPoint(p);
  }
  return SafeNormalize(p - q);
}

Bounds ShapeGeometry::WorldBounds() const {
  switch (kind) {
    case Kind::Sphere: return {center, Vec3(2.0f * radius)};
    case Kind::Capsule: return Bounds::FromMinMax(glm::min(a, b) - Vec3(radius), glm::max(a, b) + Vec3(radius));
    case Kind::Box: {
      const glm::mat3 m = glm::mat3_cast(rotation);
      Vec3 e(0.0f);
      // Sums how far each rotated half axis reaches along the world axes. A box with half extents
      // 1 turned 45° about z reaches 0.707 + 0.707 = 1.41 in x and y and 1 in z.
      for (int col = 0; col < 3; ++col) e += glm::abs(m[col]) * halfExtents[col];
      return {center, e * 2.0f};
    }
  }
  return {};
}

}  // namespace engine
