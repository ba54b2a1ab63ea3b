#pragma once
// The game's one random number generator. Seeded by the runtime, so a run with the same seed and
// the same inputs repeats exactly.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

struct Uuid {
  std::array<uint8_t, 16> bytes{};
  /// The usual 8-4-4-4-12 lower-case hexadecimal form.
  std::string ToString() const;
  auto operator<=>(const Uuid&) const = default;
};

class Random {
 public:
  static void Seed(uint64_t seed);
  /// An integer in [min, max); `min` when max <= min.
  static int Range(int min, int max);
  /// A float in [min, max], both ends included.
  static float Range(float min, float max);
  /// A float in [0, 1], both ends included.
  static float Value();
  static Vec3 OnUnitSphere();
  static Vec3 InsideUnitSphere();
  /// A random version-4 UUID.
  static Uuid NewUuid();
  static uint64_t NextU64();
};

}  // namespace engine
