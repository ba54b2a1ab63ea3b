/*
 * Keeps an image's fill settings within their valid ranges and copies them into the draw item.
 */
#include "engine/ui/fillable_graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_draw_item.h"

namespace engine {

namespace {
int OriginCount(FillMethod method) { return method == FillMethod::Radial360 ? 4 : 2; }
}  // namespace

void FillableGraphic::SetFillMethod(FillMethod method) {
  _fillMethod = method;
  // Wraps the origin again for the new method: 3 under Radial360 becomes 1 where there are two
  // origins.
  SetFillOrigin(_fillOrigin);
}

void FillableGraphic::SetFillAmount(float amount) {
  // NaN would otherwise slip through the clamp; it shows empty.
  _fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : (amount > 0 ? 1.0f : 0.0f);
}

void FillableGraphic::SetFillOrigin(int origin) {
  const int n = OriginCount(_fillMethod);
  // The second remainder handles negatives: with four origins, -1 becomes 3.
  _fillOrigin = ((origin % n) + n) % n;
}

void FillableGraphic::DescribeFill(UiDrawItem& item) const {
  item.filled = _type == ImageType::Filled;
  item.fillMethod = _fillMethod;
  // Other image types are passed on as completely full.
  item.fillAmount = item.filled ? _fillAmount : 1.0f;
  item.fillOrigin = _fillOrigin;
  item.fillClockwise = _fillClockwise;
}

}  // namespace engine
