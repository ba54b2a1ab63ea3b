/*
 * Enabling the object starts a ring tween and a counting routine that run independently, and
 * disabling it resets the ring. The hub hears of the restart only when the routine reaches its
 * end.
 */
#include "framework/ui/lose_screen_timer.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/motion/tween.h"
#include "framework/flow/communicator.h"

namespace Tamsel::UI::Scripts {

void LoseScreenTimer::SetParts(engine::Image* countDownCircle, engine::Text* countDownText) {
  _countDownCircle = countDownCircle;
  _countDownText = countDownText;
}

void LoseScreenTimer::OnEnable() {
  if (engine::Image* ring = _countDownCircle.Get()) {
    ring->SetFillAmount(1.0f);
    engine::Tween::FillAmount(*ring, 0.0f, kRingSeconds).SetEase(engine::Ease::Linear);
  }
  StartCoroutine(CountDown());
}

engine::Routine LoseScreenTimer::CountDown() {
  // Eleven passes of one second each, 10 to 0, so the ten-second ring is already empty when "0"
  // appears.
  for (int32_t i = kCountDownFrom; i >= 0; --i) {
    if (engine::Text* label = _countDownText.Get()) label->SetText(std::to_string(i));
    co_await engine::WaitForSeconds(1.0);
  }
  // Deactivating comes last, since closing the panel stops this routine.
  Tamsel::Scripts::Communicator::Instance().StartAgain();
  gameObject().SetActive(false);
}

void LoseScreenTimer::OnDisable() {
  if (engine::Image* ring = _countDownCircle.Get()) {
    // Killed first, or a tween still running could overwrite the full ring.
    engine::Tween::Kill(*ring);
    ring->SetFillAmount(1.0f);
  }
}

}  // namespace Tamsel::UI::Scripts
