#pragma once
// What the window shows besides the scene, as the player chose it. One per Runtime; the game
// fills it, the window reads it.

#include "engine/core/runtime.h"

namespace engine {

class DisplayOptions : public Service {
 public:
  explicit DisplayOptions(Runtime&) {}
  static DisplayOptions& Get() { return Runtime::Current().GetService<DisplayOptions>(); }

  /// A small frames-per-second counter in a corner.
  bool FrameRateOverlay() const { return _frameRate; }
  void SetFrameRateOverlay(bool shown) { _frameRate = shown; }

 private:
  bool _frameRate = false;
};

}  // namespace engine
