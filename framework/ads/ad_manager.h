#pragma once
// The ad manager: owns the game's ads. When created it builds the formats its scene data
// enables (interstitial, rewarded, banner), gives each its ad unit id and show check, hands the
// ad SDK its key and starts it. When the SDK is ready it initialises the formats, at once or
// through the consent flow (the "consentDialog" preference), and may then switch on objects
// that waited for the ads.
//
// Every frame it caches the unscaled time (the interstitials' spacing reads it) and runs two
// queues of work for the main thread: actions (ActionsToDo; any thread may append, the ad
// formats' load retries do so from background tasks) and timed routines (RoutinesToDo; main
// thread only), which it starts under itself.
//
// The formats and the queues are statics of the run (kept by the runtime): they outlive a
// manager, and a later manager replaces the formats it creates. A format switched off by the
// scene data has no reference: callers treat an absent format as "no ad to show".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/ads/action_queue.h"
#include "framework/ads/ad_checks.h"
#include "framework/ads/platform_type.h"
#include "kits/ads/ad_sdk.h"

namespace Tamsel::Scripts::Ads {

class Ad;
class RewardAd;
class InterstitialAd;
class BannerAd;

class AdManager final : public engine::Component {
 public:
  /// The manager created last.
  static inline engine::Handle<AdManager> Instance;

  /// The rewarded format; null when `_rewards` is off (or before any manager was created).
  static Ads::RewardAd* RewardAd();
  /// The interstitial format; null when `_interstitial` is off.
  static Ads::InterstitialAd* InterstitialAd();
  /// The banner; null when `_banner` is off.
  static Ads::BannerAd* BannerAd();

  /// Actions for the main thread, run in the next frame update. Any thread may append.
  static ActionQueue& ActionsToDo();
  /// The same queue, for a background task to hold: it reads empty once the run has ended.
  static std::weak_ptr<ActionQueue> ActionsToDoForBackground();
  /// Routines to start under the manager in the next frame update. Main thread only.
  static std::vector<engine::Routine>& RoutinesToDo();

  /// Minimum seconds from the end of one show to the start of an interstitial.
  float DelayBetweenAds = 30.0f;
  /// Unscaled time of the end of the last show; written by the formats.
  float LastAdShowedAt = -2147483648.0f;

  // Scene data, set before the manager's object is first activated.
  bool _checkConsentFlow = false;
  bool _delayInitialization = false;
  std::vector<engine::Handle<engine::GameObject>> _enableAfterInitialize;
  bool _android = true;
  bool _iOS = true;
  bool _interstitial = false;
  std::string _interstitialAdIdAndroid;
  std::string _interstitialAdIdIOS;
  bool _interstitialCustomCheck = false;
  engine::Handle<IAdInterstitiable> _interstitialCustomCheckLink;
  bool _rewards = false;
  std::string _rewardsAdIdAndroid;
  std::string _rewardsAdIdIOS;
  bool _rewardsCustomCheck = false;
  engine::Handle<IAdRewardable> _rewardsCustomCheckLink;
  bool _banner = false;
  std::string _bannerAdIdAndroid;
  std::string _bannerAdIdIOS;
  bool _bannerCustomCheck = false;
  engine::Handle<IAdBannerable> _bannerCustomCheckLink;
  /// The ad SDK key. A setting, never written to the log.
  std::string _sdkKey;

  /// The engine's unscaled time, cached at the start of every frame update.
  float UnscaledTime = 0.0f;

  /// This build is for Android; nothing depends on the answer.
  PlatformVersion GetPlatformVersion() const { return PlatformVersion::Android; }

  /// For a consent control: the player accepted. Stores the consent, tells the SDK, initialises
  /// the formats and, one second later, switches on the held-back objects.
  void ConsentAccept();

  // --- The consent window's questions, and a settings menu's --------------------------------
  /// Whether the player is to be asked: the consent flow is on, the SDK is ready, no consent is
  /// stored and the question was not put off this run (or was asked again since).
  bool ShouldAskForConsent() const;
  /// The question was asked again from a menu (not only at start-up); cleared by the answer.
  bool ConsentAskedAgain() const { return _consentAskedAgain; }
  /// The player put the question off ("Not now"): not asked again this run, no ads this run.
  void ConsentPostpone();
  /// Forgets the stored consent and tells the SDK. The formats already initialised stay so:
  /// the withdrawal takes effect from the next run.
  void WithdrawConsent();
  /// Asks the player again, at once.
  void AskForConsentAgain();
  /// A menu's "ad consent" entry: withdraws the stored consent and asks again at once, so an
  /// "Accept" keeps the ads and a "Not now" leaves them off from the next run.
  void ReviewConsent();

 protected:
  /// Builds the formats, becomes Instance, gives the SDK its key and starts it.
  void Awake() override;
  /// The frame update: time, then the actions, then the routines.
  void Update() override;

 private:
  void SetAdIds();
  void SetAdsParametres(Ad& adType, PlatformType platformType, bool isActive, const std::string& androidAdId,
                        const std::string& iOSAdId, bool hasCustomCheck, std::function<bool()> customCheck);
  /// The SDK-ready handler without the consent flow; the configuration is not used.
  void AdsInitialize(kits::ads::SdkConfiguration configuration);
  /// The SDK-ready handler of the consent flow.
  void OnSdkInitialized(kits::ads::SdkConfiguration configuration);
  engine::Routine DelayAnalyticsStart(bool skipDelay);

  bool IsConsentApplied() const;
  void SetIsConsentApplied(bool value);

  bool _sdkReady = false;
  bool _consentPostponed = false;
  bool _consentAskedAgain = false;
};

}  // namespace Tamsel::Scripts::Ads
