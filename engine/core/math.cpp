/*
 * Converts between quaternions, Euler degrees and matrices, with interpolation beside them.
 * AngleAxis() and LookRotation() pass the axis and the forward direction through SafeNormalize()
 * first and return the identity when it gives zero, so no zero vector is ever divided by its
 * length. Angles are degrees at the interface and radians inside glm.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Quat AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = SafeNormalize(axis);
  if (n == kVecZero) return kQuatIdentity;
  return glm::angleAxis(degrees * kDegToRad, n);
}

Quat Euler(float x, float y, float z) {
  return AngleAxis(y, kVecUp) * AngleAxis(x, kVecRight) * AngleAxis(z, kVecForward);
}

Vec3 ToEuler(Quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float m12 = m[2][1];
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  const float sx = std::clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y;
  float z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near x = 90 or 270 degrees, y and z turn about the same axis, so z is fixed at 0 and y takes
    // the whole turn.
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = SafeNormalize(forward);
  if (f == kVecZero) return kQuatIdentity;
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Up parallel to forward: pick any perpendicular right.
    r = glm::cross(std::abs(f.y) < 0.9f ? kVecUp : kVecForward, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Vec3 SafeNormalize(Vec3 v) {
  const float len2 = glm::dot(v, v);
  if (len2 < 1e-20f) return kVecZero;
  return v / std::sqrt(len2);
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

}  // namespace engine
