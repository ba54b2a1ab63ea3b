/*
 * Builds feedback steps by setting the fields their kind uses and leaving the others at their
 * defaults.
 */
#include "kits/haptics/feedback_preset.h"

#include <utility>

namespace kits::haptics {

FeedbackStep FeedbackStep::Pulse(HapticType type, double delay) {
  FeedbackStep s;
  s.kind = Kind::Haptic;
  s.haptic = type;
  s.delay = delay;
  return s;
}

FeedbackStep FeedbackStep::Shake(float amplitude, float duration, double delay) {
  FeedbackStep s;
  s.kind = Kind::CameraShake;
  s.amplitude = amplitude;
  s.duration = duration;
  s.delay = delay;
  return s;
}

FeedbackStep FeedbackStep::Call(std::function<void(GameObject&)> fn, double delay) {
  FeedbackStep s;
  s.kind = Kind::Call;
  s.call = std::move(fn);
  s.delay = delay;
  return s;
}

// With no delay given the step keeps 0, so Play runs this shake at once instead of from its
// routine.
FeedbackPreset FeedbackPreset::Landing() { return {"Landing", {FeedbackStep::Shake(0.15f, 0.2f)}}; }

}  // namespace kits::haptics
