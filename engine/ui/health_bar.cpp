/*
 * Turns a value in a range into a fill fraction, stored unclamped and limited only when shown.
 */
#include "engine/ui/health_bar.h"

#include <algorithm>
#include <cmath>

namespace engine {

void HealthBar::UpdateBar(float current, float min, float max) {
  if (max == min) {
    _fill = current >= max ? 1.0f : 0.0f;
    return;
  }
  _fill = (current - min) / (max - min);
}

float HealthBar::ShownFill() const {
  // Tested first because std::clamp passes NaN through.
  if (std::isnan(_fill)) return 0.0f;
  return std::clamp(_fill, 0.0f, 1.0f);
}

void HealthBar::SetColors(Vec4 fill, Vec4 background) {
  _fillColor = fill;
  _backgroundColor = background;
}

}  // namespace engine
