#pragma once
// Small shared vocabulary of the physics module: force modes, body constraints, how queries
// treat triggers, and the layer masks the queries take.

#include <cstdint>

namespace engine {

/// How Rigidbody::AddForce reads its vector. The velocity change over one physics step of
/// length dt, for a body of mass m:
///   Force           vector * dt / m   (a push, in newtons)
///   Acceleration    vector * dt       (independent of the mass)
///   Impulse         vector / m        (an instant push, in newton seconds)
///   VelocityChange  vector            (independent of the mass)
/// Every mode takes effect in the next physics step; velocity reads in between do not show it.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Axes a body may not move along or turn about (world axes). Combine with |.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

/// Whether a query reports trigger colliders. UseGlobal follows Physics::QueriesHitTriggers()
/// (true unless changed).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// Layers run from 0 to 31; a layer mask has bit n set for layer n.
inline constexpr int kLayerCount = 32;
/// Layer 2 is left out of queries that use the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

}  // namespace engine
