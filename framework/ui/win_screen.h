#pragma once
// The panel shown after a won level: the level number and the pending reward, and two choices,
// the reward doubled by watching a rewarded ad or the single reward. Either choice hides the
// buttons, sends the reward label up and fading, and has the reward paid out as coins; when the
// last coin has landed the coin spawner asks the hub for the next level, which hides the panel.
// Being hidden puts the panel back as it opened, even when its tweens were cut short.
//
// The screen manager owns two of these (plain and ad variant) and shows one on a win. Both are
// to be inactive when the scene loads.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

/// How the reward of a showing was taken: without an ad (the plain choice, or no ad to show),
/// doubled by an ad watched to its end, or plain after an ad that was closed early or failed.
enum class AdOutcome { None, Watched, Cancelled };

/// "none", "watched" or "cancelled".
const char* AdOutcomeName(AdOutcome outcome);

class WinScreen final : public engine::Component {
 public:
  static constexpr int32_t kAdRewardMultiplier = 2;
  static constexpr const char* kRewardPlacement = "x2_on_win";
  /// The pending reward's colour while it is positive, and while it is negative.
  static constexpr engine::Vec4 kPositiveColor{1.0f, 0.9215686f, 0.01568628f, 1.0f};
  static constexpr engine::Vec4 kNegativeColor{1.0f, 0.0f, 0.0f, 1.0f};

  /// Scene data: the level label, the reward label, the buttons hidden once a choice is made,
  /// and the labels made invisible then.
  void SetParts(engine::Text* level, engine::Text* reward, const std::vector<engine::Button*>& buttonsToDisable,
                const std::vector<engine::Text*>& textToFade);

  /// Bound to the buttons: true for the doubled-by-ad choice, false for the plain one.
  void Claim(bool isFromAds);
  /// Bound to a button: the plain choice.
  void NoThanks();

  /// Between the start of the ad and its outcome; choices are ignored meanwhile.
  bool IsWaitingForAd() const { return _waitingForAd; }
  /// Whether the choice of this showing has been made and the payout started.
  bool IsPayingOut() const { return _effectsApplied; }

  /// How the reward of the last payout was taken; kept after the panel hides, until it opens
  /// again (None until the first payout).
  AdOutcome LastAdOutcome() const { return _outcome; }
  /// Raised when a payout starts, with how the reward was taken and the amount paid.
  engine::Event<AdOutcome, int32_t> OnPayOut;

 protected:
  /// Each time the panel is shown: the level number and the reward.
  void OnEnable() override;
  /// Puts the panel back as it opened.
  void OnDisable() override;

 private:
  void UpdateStats();
  void AdCheck();
  void ApplyEffects();
  void PayOut(AdOutcome outcome);

  engine::Handle<engine::Text> _level;
  engine::Handle<engine::Text> _reward;
  std::vector<engine::Handle<engine::Button>> _buttonsToDisable;
  std::vector<engine::Handle<engine::Text>> _textToFade;
  engine::Vec3 _lastPosition{0.0f};
  bool _effectsApplied = false;
  bool _waitingForAd = false;
  AdOutcome _outcome = AdOutcome::None;
};

}  // namespace Tamsel::UI::Scripts
