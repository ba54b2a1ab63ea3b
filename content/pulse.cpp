/*
 * Drives a cosine beat from the time since the object was enabled, so enabling it again starts
 * from rest.
 */
#include "content/pulse.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"

namespace content {

void Pulse::OnEnable() { _start = engine::Time::UnscaledTime(); }

void Pulse::LateUpdate() {
  const double t = (engine::Time::UnscaledTime() - _start) * static_cast<double>(rate);
  // 0 at rest, 1 at the top of the beat, smooth at both ends.
  const float beat = 0.5f - 0.5f * static_cast<float>(std::cos(2.0 * std::numbers::pi * t));
  transform().SetLocalScale(engine::Vec3(1.0f + swell * beat));
  if (auto* graphic = GetComponent<engine::Graphic>()) {
    engine::Vec4 color = graphic->Color();
    // Runs from minAlpha at rest to 1 at the top: with 0.6, a beat of 0.5 gives 0.8.
    color.a = 1.0f - (1.0f - minAlpha) * (1.0f - beat);
    graphic->SetColor(color);
  }
}

}  // namespace content
