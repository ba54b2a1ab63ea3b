#pragma once
// Vector and rotation helpers in the game's convention: +x right, +y up, +z forward,
// Euler angles in degrees applied z, then x, then y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kVecZero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVecOne{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kVecUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kVecDown{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kVecRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kVecForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kVecBack{0.0f, 0.0f, -1.0f};
inline const Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation from Euler angles in degrees (z first, then x, then y).
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
/// Euler angles in degrees, each in [0, 360), that rebuild `q` through Euler().
Vec3 ToEuler(Quat q);
/// Rotation about `axis` (need not be normalised) by `degrees`.
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as possible.
/// A zero `forward` gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = kVecUp);

/// Length-1 copy of `v`, or zero when `v` is (nearly) zero.
Vec3 SafeNormalize(Vec3 v);

float Lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 Lerp(Vec3 a, Vec3 b, float t);      // t clamped to [0, 1]
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);

/// Translation-rotation-scale matrix.
Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace engine
