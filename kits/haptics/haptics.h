#pragma once
// Haptic pulses and camera shakes. A phone would vibrate; here every pulse is recorded (tests
// read the record), announced on OnPulse, and played on the engine's device feedback as a
// gamepad rumble and a small picture shake using ProfileOf(type). One per Runtime.
//
//   Haptics::Play(HapticType::Success);
//
// Shakes (from a pulse's profile or asked for directly) go to the device feedback, whose picture
// offset the window adds to the camera's position while it draws; it never moves the camera
// object itself, so the game never sees it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/view/device_feedback.h"
#include "kits/haptics/haptic_type.h"

namespace kits::haptics {

using engine::Vec3;

struct HapticPulse {
  HapticType type = HapticType::LightImpact;
  int64_t frame = 0;
  double time = 0.0;  // unscaled seconds
};

struct CameraShakeRequest {
  float amplitude = 0.0f;  // world units at the start; fades to 0
  float duration = 0.0f;   // seconds, unscaled
  int64_t frame = 0;
  double time = 0.0;
};

/// How a pulse feels on a gamepad and looks on the camera.
struct RumbleProfile {
  float lowFrequency = 0.0f;   // motor strengths in [0, 1]
  float highFrequency = 0.0f;
  float duration = 0.0f;       // seconds
  float shakeAmplitude = 0.0f; // world units
  float shakeDuration = 0.0f;  // seconds
};

class Haptics : public engine::Service {
 public:
  static constexpr size_t kRecordLimit = 4096;
  /// Longer shakes are cut to this many seconds.
  static constexpr float kMaxShakeDuration = engine::DeviceFeedback::kMaxShakeDuration;

  explicit Haptics(engine::Runtime& runtime);
  static Haptics& Get();

  /// Vibration off (the player's setting): pulses are neither recorded, nor announced, nor
  /// shaken, as on a phone whose vibration is switched off. Shakes asked for directly (a
  /// feedback preset's camera step) still happen: they are a picture, not a vibration.
  void SetEnabled(bool enabled) { _enabled = enabled; }
  bool Enabled() const { return _enabled; }

  /// Plays a pulse of `type` on the current runtime's haptics.
  static void Play(HapticType type) { Get().Pulse(type); }
  void Pulse(HapticType type);
  /// A camera shake of its own (a feedback preset's step).
  void Shake(float amplitude, float duration);

  /// The latest pulses, oldest first (at most kRecordLimit; older ones are dropped).
  const std::deque<HapticPulse>& Pulses() const { return _pulses; }
  std::vector<HapticType> PulseTypes() const;
  /// Pulses of `type` since the start or the last ClearRecord, dropped ones included.
  size_t Count(HapticType type) const { return _counts[static_cast<size_t>(type)]; }
  size_t TotalCount() const;
  const std::deque<CameraShakeRequest>& Shakes() const { return _shakes; }
  void ClearRecord();

  /// Raised after a pulse is recorded, and after a shake is asked for.
  engine::Event<const HapticPulse&> OnPulse;
  engine::Event<const CameraShakeRequest&> OnShake;

  static RumbleProfile ProfileOf(HapticType type);

  /// The picture's offset now, from the shakes still running (see DeviceFeedback).
  Vec3 ShakeOffset() const { return _output.PictureOffset(); }

 private:
  engine::Runtime& _runtime;
  engine::DeviceFeedback& _output;
  std::deque<HapticPulse> _pulses;
  std::deque<CameraShakeRequest> _shakes;
  std::array<size_t, 5> _counts{};
  bool _enabled = true;
};

}  // namespace kits::haptics
