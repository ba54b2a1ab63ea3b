#pragma once
// A tile of a level: its largest collider is the ground, the others are walls along its edges.
// When a tile is created it switches off every wall that has ground beyond it, so walls remain
// only along the level's outer edge and along water.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
struct RaycastHit;
}

class Tile final : public engine::Component {
 protected:
  void Awake() override { DisableExcessColliders(); }

 private:
  void DisableExcessColliders();
  /// Casts down from `origin` for `length` and reports the first level geometry hit, passing
  /// through everything else.
  static bool ProbeLevel(engine::Vec3 origin, float length, engine::RaycastHit& hit);
};
