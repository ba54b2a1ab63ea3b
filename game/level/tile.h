#pragma once
// A tile of a level: its largest collider is the ground, the others are walls along its edges.
// When a tile is created it switches off every wall that has ground beyond it, so walls remain
// only along the level's outer edge and along water.

#include "engine/core/component.h"

class Tile final : public engine::Component {
 protected:
  void Awake() override { DisableExcessColliders(); }

 private:
  void DisableExcessColliders();
};
