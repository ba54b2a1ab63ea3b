#pragma once
// Marks a water collider's object: walls over water stay, and units that touch it drown.

#include "engine/core/component.h"
#include "engine/core/math.h"

class Water final : public engine::Component {
 public:
  Water();
  ~Water() override;

  /// Whether the bounds of some water collider meet the line from `from` straight down for
  /// `length`. A ray along that line can hit water only then, so a dead body's look for water
  /// under it (every step, for every body) skips the ray when nothing says yes.
  static bool MayLieBelow(engine::Vec3 from, float length);

 private:
  size_t _index = 0;
};
