#pragma once
// What the window shows besides the scene, as the player chose it. One per Runtime; the game
// fills it, the window reads it.

#include "engine/core/runtime.h"

namespace engine {

/// How much the picture may cost, as the player chose it; the window turns it into its
/// antialiasing, shadows, meshes and picture size (what Auto means depends on the renderer).
enum class GraphicsQuality { Auto, Low, High };

class DisplayOptions : public Service {
 public:
  explicit DisplayOptions(Runtime&) {}
  static DisplayOptions& Get() { return Runtime::Current().GetService<DisplayOptions>(); }

  /// A small frames-per-second counter in a corner.
  bool FrameRateOverlay() const { return _frameRate; }
  void SetFrameRateOverlay(bool shown) { _frameRate = shown; }

  /// The window takes a change from its next frame on.
  GraphicsQuality Graphics() const { return _graphics; }
  void SetGraphics(GraphicsQuality quality) { _graphics = quality; }

 private:
  bool _frameRate = false;
  GraphicsQuality _graphics = GraphicsQuality::Auto;
};

}  // namespace engine
