/*
 * Works out how strongly fog covers a point at a given distance.
 */
#include "engine/view/render_settings.h"

#include <algorithm>

namespace engine {

RenderSettings& RenderSettings::Get() { return Runtime::Current().GetService<RenderSettings>(); }

float RenderSettings::FogAmount(float distance) const {
  if (!_fog) return 0.0f;
  // Equal or reversed distances would divide by zero or flip the ramp, so fog becomes a step at
  // the end distance.
  if (_fogEndDistance <= _fogStartDistance) return distance >= _fogEndDistance ? 1.0f : 0.0f;
  // With start 0 and end 300, distance 75 gives 0.25.
  return std::clamp((distance - _fogStartDistance) / (_fogEndDistance - _fogStartDistance), 0.0f, 1.0f);
}

}  // namespace engine
