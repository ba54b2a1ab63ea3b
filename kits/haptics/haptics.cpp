/*
 * Turns pulses and shake requests into device output while keeping a bounded record of both. A
 * pulse is recorded and counted, then its profile drives the shake and rumble, and listeners hear
 * of it last. Direct shakes take their own path, which the enabled flag does not touch.
 */
#include "kits/haptics/haptics.h"

#include <algorithm>
#include <numeric>

namespace kits::haptics {

Haptics::Haptics(engine::Runtime& runtime)
    : _runtime(runtime), _output(runtime.GetService<engine::DeviceFeedback>()) {}

Haptics& Haptics::Get() { return engine::Runtime::Current().GetService<Haptics>(); }

void Haptics::Pulse(HapticType type) {
  if (!_enabled) return;
  const HapticPulse pulse{type, _runtime.FrameCount(), _runtime.UnscaledTime()};
  _pulses.push_back(pulse);
  if (_pulses.size() > kRecordLimit) _pulses.pop_front();
  // Counted apart from the deque, so totals keep growing after old pulses are dropped. The type is
  // the index, so _counts needs a slot for each enumerator.
  ++_counts[static_cast<size_t>(type)];
  const RumbleProfile profile = ProfileOf(type);
  // MediumImpact, for example, shakes 0.04 for 0.1 s, while Success has amplitude 0 and only
  // rumbles. This path bypasses Shake, so OnShake is not raised.
  if (profile.shakeAmplitude > 0.0f) {
    _shakes.push_back({profile.shakeAmplitude, profile.shakeDuration, pulse.frame, pulse.time});
    if (_shakes.size() > kRecordLimit) _shakes.pop_front();
    _output.Shake(profile.shakeAmplitude, profile.shakeDuration);
  }
  _output.Rumble({profile.lowFrequency, profile.highFrequency, profile.duration});
  OnPulse.Invoke(pulse);
}

void Haptics::Shake(float amplitude, float duration) {
  // Written as negated comparisons so that NaN is rejected along with zero and negatives.
  if (!(amplitude > 0.0f) || !(duration > 0.0f)) return;
  duration = std::min(duration, kMaxShakeDuration);
  const CameraShakeRequest shake{amplitude, duration, _runtime.FrameCount(), _runtime.UnscaledTime()};
  _shakes.push_back(shake);
  if (_shakes.size() > kRecordLimit) _shakes.pop_front();
  _output.Shake(amplitude, duration);
  OnShake.Invoke(shake);
}

std::vector<HapticType> Haptics::PulseTypes() const {
  std::vector<HapticType> out;
  out.reserve(_pulses.size());
  for (const HapticPulse& p : _pulses) out.push_back(p.type);
  return out;
}

size_t Haptics::TotalCount() const { return std::accumulate(_counts.begin(), _counts.end(), size_t{0}); }

void Haptics::ClearRecord() {
  _pulses.clear();
  _shakes.clear();
  _counts.fill(0);
}

RumbleProfile Haptics::ProfileOf(HapticType type) {
  switch (type) {
    case HapticType::Success: return {0.3f, 0.6f, 0.25f, 0.0f, 0.0f};
    case HapticType::Failure: return {0.8f, 0.4f, 0.4f, 0.12f, 0.3f};
    case HapticType::LightImpact: return {0.1f, 0.3f, 0.05f, 0.0f, 0.0f};
    case HapticType::MediumImpact: return {0.35f, 0.5f, 0.08f, 0.04f, 0.1f};
    case HapticType::RigidImpact: return {0.2f, 0.7f, 0.04f, 0.0f, 0.0f};
  }
  return {};
}

}  // namespace kits::haptics
