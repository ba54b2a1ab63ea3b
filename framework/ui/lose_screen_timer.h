#pragma once
// The countdown of a lose panel: a number from 10 down to 0, one second each, and a ring that
// empties over the same ten seconds. One second after "0" (11 s after the panel opened) the
// same level starts again through the hub's StartAgain, and the panel closes itself.
//
// Sits on the lose panel's own object (it closes the object it is on). A panel closed before
// the end stops the countdown without a restart; opening it again counts from 10 with a full
// ring. Countdown waits are in game time.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class LoseScreenTimer final : public engine::Component {
 public:
  static constexpr int32_t kCountDownFrom = 10;
  static constexpr float kRingSeconds = 10.0f;

  /// Scene data: the ring (an image with a fill amount) and the seconds label.
  void SetParts(engine::Image* countDownCircle, engine::Text* countDownText);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine CountDown();

  engine::Handle<engine::Image> _countDownCircle;
  engine::Handle<engine::Text> _countDownText;
};

}  // namespace Tamsel::UI::Scripts
