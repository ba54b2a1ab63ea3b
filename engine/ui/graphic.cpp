/*
 * Keeps a graphic's colour channels in range and finds the rect, root canvas and tinting button
 * through its object.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// NaN and infinities become 0; std::clamp alone would let NaN through.
float Channel(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void Graphic::SetColor(Vec4 color) { _color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)}; }

void Graphic::SetAlpha(float alpha) { _color.a = Channel(alpha); }

RectTransform& Graphic::Rect() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::GetCanvas() const { return Canvas::RootOf(gameObject()); }

Button* Graphic::TintedBy() const {
  // The stored button counts only while it still targets this graphic; otherwise buttons on its
  // own object are tried.
  if (Button* b = _tintedBy.Get(); b != nullptr && b->TargetGraphic() == this) return b;
  for (Button* b : gameObject().GetComponents<Button>())
    if (b->TargetGraphic() == this) return b;
  return nullptr;
}

}  // namespace engine
