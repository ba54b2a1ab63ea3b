#pragma once
// What the device does besides drawing the scene: the picture shakes, the gamepad rumbles.
// Anyone may ask (the haptics kit does, for its pulses); the window reads the picture offset
// when it draws and plays the rumbles it hears. Headless, nothing reads them. One per Runtime.
//
// A shake moves only the picture, never the camera object the game sees.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"

namespace engine {

struct RumbleRequest {
  float lowFrequency = 0.0f;   // motor strengths in [0, 1]
  float highFrequency = 0.0f;
  float duration = 0.0f;       // seconds
};

class DeviceFeedback : public Service {
 public:
  /// Longer shakes are cut to this many seconds.
  static constexpr float kMaxShakeDuration = 5.0f;

  explicit DeviceFeedback(Runtime& runtime) : _runtime(runtime) {}
  static DeviceFeedback& Get() { return Runtime::Current().GetService<DeviceFeedback>(); }

  /// Shakes the picture by up to `amplitude` world units, fading to nothing over `duration`
  /// seconds of unscaled time from now. Nothing happens for a non-positive amplitude or duration.
  void Shake(float amplitude, float duration);
  /// The sum of the shakes still running at the current unscaled time, each fading linearly
  /// over its duration. The same for the same time.
  Vec3 PictureOffset() const;

  void Rumble(const RumbleRequest& rumble) { OnRumble.Invoke(rumble); }
  Event<const RumbleRequest&> OnRumble;

 private:
  struct Running {
    float amplitude;
    float duration;
    double start;  // unscaled seconds
  };
  Runtime& _runtime;
  std::vector<Running> _shakes;
};

}  // namespace engine
