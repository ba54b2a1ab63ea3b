#pragma once
// A feedback preset: a short list of effects played together when something happens (the
// character lands, a tower falls). Each step runs `delay` seconds of game time after Play.

#include <functional>
#include <string>
#include <vector>

#include "kits/haptics/haptic_type.h"

namespace engine {
class GameObject;
}

namespace kits::haptics {

using engine::GameObject;

struct FeedbackStep {
  enum class Kind { Haptic, CameraShake, Call };
  Kind kind = Kind::Haptic;
  double delay = 0.0;
  HapticType haptic = HapticType::LightImpact;
  float amplitude = 0.0f;  // CameraShake
  float duration = 0.0f;   // CameraShake
  std::function<void(GameObject&)> call;  // Call: given the player's object

  static FeedbackStep Pulse(HapticType type, double delay = 0.0);
  static FeedbackStep Shake(float amplitude, float duration, double delay = 0.0);
  static FeedbackStep Call(std::function<void(GameObject&)> fn, double delay = 0.0);
};

struct FeedbackPreset {
  std::string name;
  std::vector<FeedbackStep> steps;

  /// The character's landing on the level: a short, small camera shake.
  static FeedbackPreset Landing();
};

}  // namespace kits::haptics
