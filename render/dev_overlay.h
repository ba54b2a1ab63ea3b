#pragma once
// The F3 developer overlay: frame rate, frame, physics and render milliseconds, object and
// draw counts, in a small ImGui window in the top-left corner.

#include "render/game_window.h"
#include "render/scene_renderer.h"

struct ImFont;

namespace render {

class DevOverlay {
 public:
  bool Visible() const { return _visible; }
  void SetVisible(bool visible) { _visible = visible; }
  void SetFont(ImFont* font) { _font = font; }
  /// Inside an ImGui frame.
  void Draw(const FrameInfo& info, const SceneStats& stats);

 private:
  bool _visible = false;
  ImFont* _font = nullptr;
};

}  // namespace render
