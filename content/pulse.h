#pragma once
// A gentle pulse for a prompt: its object's scale swells and eases back, and its text or image
// fades a little with it, on the unscaled clock so it keeps beating while the game is paused.

#include "engine/core/component.h"

namespace content {

class Pulse final : public engine::Component {
 public:
  /// Beats per second.
  float rate = 0.9f;
  /// How much larger than rest the scale grows at the top of a beat.
  float swell = 0.08f;
  /// The lowest alpha, at the bottom of a beat (1: no fade).
  float minAlpha = 0.6f;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  double _start = 0.0;
};

}  // namespace content
