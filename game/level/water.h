#pragma once
// Marks a water collider's object: walls over water stay, and units that touch it drown.

#include <cstdint>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/instance_list.h"
#include "engine/core/math.h"
#include "engine/physics/bounds.h"

namespace engine {
class Collider;
}

class Water final : public engine::Component, public engine::Listed<Water> {
 public:
  /// Whether the bounds of some water collider meet the line from `from` straight down for
  /// `length`. A ray along that line can hit water only then, so a dead body's look for water
  /// under it (every step, for every body) skips the ray when nothing says yes.
  static bool MayLieBelow(engine::Vec3 from, float length);

 private:
  // A collider's world bounds as last taken, with the counts that say when they went stale.
  struct KnownBounds {
    const engine::Collider* collider = nullptr;
    uint64_t moves = UINT64_MAX;  // none taken yet
    uint64_t shape = 0;
    engine::Bounds bounds;
  };

  engine::pool::Vector<KnownBounds> _known;  // one per collider on this object, in component order
  uint64_t _componentsVersion = UINT64_MAX;  // of the object, when _known was listed (none yet)
};
