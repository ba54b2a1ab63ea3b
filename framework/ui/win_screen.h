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
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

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

 protected:
  /// Each time the panel is shown: the level number and the reward.
  void OnEnable() override;
  /// Puts the panel back as it opened.
  void OnDisable() override;

 private:
  void UpdateStats();
  void AdCheck();
  void ApplyEffects();
  void PayOut();

  engine::Handle<engine::Text> _level;
  engine::Handle<engine::Text> _reward;
  std::vector<engine::Handle<engine::Button>> _buttonsToDisable;
  std::vector<engine::Handle<engine::Text>> _textToFade;
  engine::Vec3 _lastPosition{0.0f};
  bool _effectsApplied = false;
  bool _waitingForAd = false;
};

}  // namespace Tamsel::UI::Scripts
