/*
 * Runs one showing of the win panel, with _waitingForAd and _effectsApplied as its state. Enabling
 * refreshes the labels. A choice then goes straight to PayOut or through AdCheck, whose ad
 * callbacks end in PayOut too. PayOut records the outcome, raises the event, starts the effects
 * and then the coins. OnDisable undoes the effects and clears both flags, which also turns a late
 * ad callback into a no-op. The amount is not kept here: it is read from Money whenever it is
 * needed.
 */
#include "framework/ui/win_screen.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/motion/tween.h"
#include "framework/ads/ad_listener.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/reward_ad.h"
#include "framework/ui/coins_spawner.h"
#include "framework/ui/level_label.h"
#include "framework/ui/money.h"

namespace Tamsel::UI::Scripts {

namespace {
using CoinsBehaviour::CoinsSpawner;
using CoinsBehaviour::Money;

constexpr float kRiseHeight = 7.0f;
constexpr float kRiseSeconds = 1.3f;
constexpr float kFadeSeconds = 1.0f;
}  // namespace

// The switch has no default, so a compiler can warn when an enumerator is added; None and
// out-of-range values both end at "none".
const char* AdOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Watched: return "watched";
    case AdOutcome::Cancelled: return "cancelled";
    case AdOutcome::None: break;
  }
  return "none";
}

void WinScreen::SetParts(engine::Text* level, engine::Text* reward, const std::vector<engine::Button*>& buttonsToDisable,
                         const std::vector<engine::Text*>& textToFade) {
  _level = level;
  _reward = reward;
  _buttonsToDisable.assign(buttonsToDisable.begin(), buttonsToDisable.end());
  _textToFade.assign(textToFade.begin(), textToFade.end());
}

// Leaves the two flags alone: it relies on OnDisable having cleared them when the panel last
// closed.
void WinScreen::OnEnable() {
  _outcome = AdOutcome::None;
  if (engine::Text* label = _level.Get()) label->SetText(LevelLabelText());
  UpdateStats();
}

void WinScreen::UpdateStats() {
  engine::Text* label = _reward.Get();
  if (label == nullptr) return;
  const Money* money = Money::Instance.Get();
  // Without a Money in the scene the reward counts as zero.
  const int32_t v = money != nullptr ? money->VirtualAmount() : 0;
  if (v > 0) {
    label->SetColor(kPositiveColor);
    label->SetText(std::string("+").append(std::to_string(v)));  // not operator+: GCC 12 warns falsely
  } else if (v < 0) {
    label->SetColor(kNegativeColor);
    // Widened to 64 bits before the sign is turned, because negating the lowest int32_t overflows:
    // -2147483648 becomes 2147483648 and is shown as "-2147483648".
    label->SetText(std::string("-").append(std::to_string(-static_cast<int64_t>(v))));
  } else {
    label->SetText("0");  // the colour stays as it was
  }
}

void WinScreen::Claim(bool isFromAds) {
  // One choice per showing: a second one during the ad or the payout would pay twice and
  // build the next level twice.
  if (_waitingForAd || _effectsApplied) return;
  if (isFromAds) {
    AdCheck();
    return;
  }
  PayOut(AdOutcome::None);
}

void WinScreen::NoThanks() {
  if (_waitingForAd || _effectsApplied) return;
  PayOut(AdOutcome::None);
}

void WinScreen::PayOut(AdOutcome outcome) {
  _outcome = outcome;
  const Money* money = Money::Instance.Get();
  // Raised before the effects and the coins, so listeners get the amount as it stood before the
  // spawner ran.
  OnPayOut.Invoke(outcome, money != nullptr ? money->VirtualAmount() : 0);
  ApplyEffects();
  if (CoinsSpawner* spawner = CoinsSpawner::Instance.Get())
    spawner->SpawnCoinsFromWinScreen();
  else
    engine::Log::Error("WinScreen: no coin spawner in the scene; the reward is not paid");
}

void WinScreen::AdCheck() {
  Tamsel::Scripts::Ads::RewardAd* ad = Tamsel::Scripts::Ads::AdManager::RewardAd();
  std::shared_ptr<Tamsel::Scripts::Ads::AdListener> listener;
  if (ad == nullptr || !ad->TryShow(kRewardPlacement, listener)) {
    PayOut(AdOutcome::None);  // the plain reward, with no message
    return;
  }
  // Set before the callbacks are registered, since both of them return at once while it is false.
  _waitingForAd = true;
  // The ad can outlast the panel, so the callbacks hold a handle, which gives null once the panel
  // is destroyed, instead of a raw this.
  const engine::Handle<WinScreen> self(this);
  listener->OnComplete(
      [self] {
        WinScreen* screen = self.Get();
        if (screen == nullptr || !screen->_waitingForAd) return;  // closed meanwhile
        screen->_waitingForAd = false;
        // Doubled before the label and the payout read it: a pending 50 becomes 100, the label
        // shows "+100" and OnPayOut carries 100.
        if (Money* money = Money::Instance.Get()) money->SetVirtualAmount(money->VirtualAmount() * kAdRewardMultiplier);
        screen->UpdateStats();
        screen->PayOut(AdOutcome::Watched);
      },
      [self] {
        WinScreen* screen = self.Get();
        if (screen == nullptr || !screen->_waitingForAd) return;  // closed meanwhile
        screen->_waitingForAd = false;
        screen->PayOut(AdOutcome::Cancelled);
      });
}

void WinScreen::ApplyEffects() {
  _effectsApplied = true;
  if (engine::Text* reward = _reward.Get()) {
    engine::Transform& t = reward->transform();
    // Saved before the tween starts moving the label; OnDisable puts it back here.
    _lastPosition = t.Position();
    // The goal is measured from the panel's own position, not the label's. The fade lasts 1.0 s of
    // the 1.3 s rise, so the label is invisible before it stops.
    engine::Tween::Move(t, transform().Position() + engine::kVecUp * kRiseHeight, kRiseSeconds)
        .SetEase(engine::Ease::InCubic);
    engine::Tween::Fade(*reward, 0.0f, kFadeSeconds);
  }
  for (const auto& button : _buttonsToDisable)
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(false);
  for (const auto& text : _textToFade)
    if (engine::Text* label = text.Get()) engine::Tween::Fade(*label, 0.0f, 0.0f);
}

void WinScreen::OnDisable() {
  engine::Text* reward = _reward.Get();
  if (reward != nullptr) {
    // Tweens are stopped before anything is restored, or a running one would overwrite the
    // restored value. The fade targets the text and the move its transform, so each needs its own
    // Kill.
    engine::Tween::Kill(*reward);
    engine::Tween::Kill(reward->transform());
  }
  for (const auto& text : _textToFade)
    if (engine::Text* label = text.Get()) engine::Tween::Kill(*label);
  if (reward != nullptr) {
    // Only a position the effects saved: a panel closed before any choice stays where it is.
    if (_effectsApplied) reward->transform().SetPosition(_lastPosition);
    reward->SetAlpha(1.0f);
  }
  for (const auto& button : _buttonsToDisable)
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(true);
  for (const auto& text : _textToFade)
    if (engine::Text* label = text.Get()) label->SetAlpha(1.0f);
  // Cleared only now, because the position restore above still reads it.
  _effectsApplied = false;
  _waitingForAd = false;
}

}  // namespace Tamsel::UI::Scripts
