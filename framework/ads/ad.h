#pragma once
// The base of the game's ad formats: the wrapper around one kind of ad the ad SDK serves. A
// format holds the ad unit id and the show check its manager gave it, turns the SDK's notices
// into one small state machine (AdResult), and reports each show through four events.
//
// A show ends with exactly one of Clicked, ClickedAndCancel, Watched, Canceled (the ad was
// hidden) or FailedToDisplay, delivered through OnComplete; the state is then Idle again and the
// manager's LastAdShowedAt is the manager's time of its last frame update.
//
// Formats are shared objects of the run (AdManager keeps them); everything but the load
// retries' wait runs on the main thread. The SDK's notices reach a format through handlers that
// hold it weakly, so a format replaced by a later manager simply stops answering.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "framework/ads/ad_result.h"
#include "framework/analytics/ad_type.h"
#include "framework/analytics/watched_ad_callback.h"

namespace Tamsel::Scripts::Ads {

class AdManager;

class Ad : public std::enable_shared_from_this<Ad> {
 public:
  explicit Ad(AdManager& manager);
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

 protected:
  Ads::AdResult AdResult = Ads::AdResult::Idle;

 public:
  /// The ad unit id for the running platform; absent until SetParametres gives one.
  std::optional<std::string> AdsId;
  /// Load failures in a row since the last successful load.
  int32_t RetryAttempt = 0;
  /// The manager that created the format.
  const engine::Handle<AdManager> ADManager;
  /// Once per show, when it ends (hidden or failed to display), with the final state.
  engine::Event<Ads::AdResult> OnComplete;
  /// When a show begins; the flag is always true.
  engine::Event<AdsManage::AdType, bool> OnAdStart;
  /// On every show attempt that reaches the SDK's ready test: type, placement, whether an ad
  /// was available.
  engine::Event<AdsManage::AdType, std::string, bool> OnShowAd;
  /// When a shown ad is hidden, before OnComplete.
  engine::Event<WatchedAdCallback> OnWatchedAd;
  /// The manager's show check. Empty: no show is allowed.
  std::function<bool()> CanShowAd;

  /// Called once by the manager, before Initialize().
  void SetParametres(std::string adsId, std::function<bool()> canShowAd);
  /// Subscribes to the SDK's notices for this format and asks for the first load. A second
  /// call does nothing (a second subscription would double every notice and every retry).
  virtual void Initialize() = 0;
  /// Whether a show could start now.
  virtual bool IsAvailable() = 0;

  /// The current state, for callers that wait on it.
  Ads::AdResult State() const { return AdResult; }

 protected:
  using LoadFunction = void (*)(Ad&);

  /// Whether the delay between ads has passed: the manager's UnscaledTime is at least
  /// LastAdShowedAt + DelayBetweenAds (single-precision seconds).
  bool NoTimeRestriction() const;
  /// Raises OnComplete with the current state, then returns to Idle and stamps the manager's
  /// LastAdShowedAt with its UnscaledTime.
  void RaiseOnComplete();
  void RaiseOnWatched(const WatchedAdCallback& callback);
  /// "clicked", "clicked_and_cancel", "watched" or "canceled"; std::out_of_range for any
  /// other state.
  std::string GetAdStatus() const;
  /// With success: Idle or Launch become Displayed. Without: FailedToDisplay from any state.
  void TryRaiseOnAdShowed(AdsManage::AdType adType, bool success);
  /// OnShowAd, then (only if available) OnAdStart.
  void RaiseStartAd(AdsManage::AdType adType, const std::string& placement, bool isAvailable);
  void MarkAsRewarded();
  void MarkAsClicked();
  void TryMarkAsDismissed();

  /// Whether the check allows a show (an empty check does not).
  bool CheckAllows() const { return CanShowAd && CanShowAd(); }
  /// The load-failed notice: counts the failure, then a background task waits 2^min(6, n)
  /// milliseconds and appends `load` to the manager's ActionsToDo.
  void RetryWithBackOff(LoadFunction load);
  /// The hidden notice: shown, dismissed, OnWatchedAd, OnComplete, then `load`.
  void RunHiddenSequence(AdsManage::AdType adType, LoadFunction load);
  /// The display-failed notice: failed, OnComplete, then `load`.
  void RunDisplayFailed(AdsManage::AdType adType, LoadFunction load);

  /// A handler for an SDK notice (arguments `Args`) that calls `method` while this format
  /// still exists.
  template <class Format, class... Args, class... Params>
  std::function<void(Args...)> Handler(void (Format::*method)(Params...)) {
    std::weak_ptr<Ad> weak = weak_from_this();
    return [weak, method](Args... args) {
      if (auto self = weak.lock()) (static_cast<Format&>(*self).*method)(args...);
    };
  }

  bool _initialized = false;
};

}  // namespace Tamsel::Scripts::Ads
