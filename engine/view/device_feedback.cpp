#include "engine/view/device_feedback.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DeviceFeedback::Shake(float amplitude, float duration) {
  if (!(amplitude > 0.0f) || !(duration > 0.0f)) return;
  const double now = _runtime.UnscaledTime();
  std::erase_if(_shakes, [now](const Running& s) { return now - s.start >= s.duration; });
  _shakes.push_back({amplitude, std::min(duration, kMaxShakeDuration), now});
}

Vec3 DeviceFeedback::PictureOffset() const {
  const double now = _runtime.UnscaledTime();
  Vec3 offset(0.0f);
  for (const Running& s : _shakes) {
    const double age = now - s.start;
    if (age < 0.0 || age >= s.duration) continue;
    const float fade = 1.0f - static_cast<float>(age / s.duration);
    const float a = static_cast<float>(age) * 60.0f;  // about one swing per frame
    // Incommensurate frequencies on the three axes, so the shake does not trace a line.
    offset += s.amplitude * fade * Vec3(std::sin(a * 1.7f), std::sin(a * 2.3f + 1.0f), std::sin(a * 1.1f + 2.0f) * 0.5f);
  }
  return offset;
}

}  // namespace engine
