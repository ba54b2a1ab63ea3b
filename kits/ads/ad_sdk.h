#pragma once
// The ad mediation SDK, as a stand-in: the phone SDK is not available here, so this class plays
// its part in-process. It has the calls the game makes (key, initialisation with a consent-dialog
// state, rewarded and interstitial load / ready test / show, banner create / show / hide) and
// raises the SDK's notices.
//
// Notices are never raised inside a call: they are queued and delivered on the main thread,
// in the order they were queued, when they are due (unscaled time), by DeliverNotices(). The SDK
// delivers in the Input phase of every frame; tests may call DeliverNotices() themselves.
//
// What the "network" does is set by SdkBehaviour: how many loads fill, how long loads and
// views take, whether a viewer earns the reward or clicks. With `automatic` off the SDK raises
// nothing by itself (loads and shows are only recorded) and a test scripts every notice with
// Notify() and SetAdReady().
//
// A shown ad is on screen until its watch time has run out (unscaled time) or the viewer closes
// it: Showing() says what is up and how long it has left, for the scene's view of the ad, whose
// close button calls CloseAd() and whose body ClickAd(). Nobody tapping is the viewer of the
// settings: watched to the end (or closed at the end without the reward, with `watchToEnd`
// off). A close before the end hides the ad without the reward.
//
// One per runtime (a runtime service). Main thread only. The SDK key is kept but never written
// anywhere.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/runtime.h"

namespace kits::ads {

/// Whether the consent dialog applies to this user, as the SDK learnt at initialisation.
enum class ConsentDialogState : int32_t { Unknown = 0, Applies = 1, DoesNotApply = 2 };

/// What the SDK-initialised notice carries.
struct SdkConfiguration {
  ads::ConsentDialogState ConsentDialogState = ads::ConsentDialogState::Unknown;
};

/// The information record of a notice about one ad.
struct AdInfo {
  std::string AdUnitIdentifier;
  std::string NetworkName;
  double Revenue = 0.0;
};

/// The error record of a failure notice.
struct ErrorInfo {
  int32_t Code = 0;
  std::string Message;
};

/// The reward record of a rewarded ad's reward notice.
struct Reward {
  std::string Label;
  int32_t Amount = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

enum class AdFormat { Rewarded, Interstitial };

/// The notices about one ad. RevenuePaid is the interstitial's; ReceivedReward the rewarded's.
enum class Notice { Loaded, LoadFailed, Displayed, Clicked, ReceivedReward, RevenuePaid, DisplayFailed, Hidden };

struct SdkBehaviour {
  /// Off: loads and shows are recorded and nothing else happens; tests raise the notices.
  bool automatic = true;
  /// Unscaled seconds (pauses not counted) from InitializeSdk to the initialised notice.
  double initializeSeconds = 0.0;
  /// What the initialised notice reports; a new user's state is not known.
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
  /// Share of loads that fill, 0 to 1, spread evenly (0.5: every second load fills).
  double fillRate = 1.0;
  /// Unscaled seconds (pauses not counted) from a load request to its loaded or load-failed notice.
  double loadSeconds = 0.5;
  /// Unscaled seconds (pauses not counted) a shown ad stays on screen before it is hidden.
  double watchSeconds = 5.0;
  /// A rewarded viewer watches to the end: the reward notice comes right before hidden.
  /// Off: hidden comes without it (closed early).
  bool watchToEnd = true;
  /// The viewer clicks the ad right after it is displayed.
  bool clickAd = false;
  /// Shows fail to display even when an ad is ready.
  bool failDisplay = false;
};

/// The ad on screen.
struct ShowingAd {
  AdFormat format = AdFormat::Rewarded;
  std::string adUnitId;
  /// Unscaled time at which the watch time runs out.
  double endsAt = 0.0;
  /// The viewer clicked it (or the settings' viewer does).
  bool clicked = false;
};

/// The notices of one format. Handlers get the ad unit id first.
struct FormatNotices {
  engine::Event<std::string, AdInfo> OnAdLoadedEvent;
  engine::Event<std::string, ErrorInfo> OnAdLoadFailedEvent;
  engine::Event<std::string, AdInfo> OnAdDisplayedEvent;
  engine::Event<std::string, AdInfo> OnAdClickedEvent;
  /// Rewarded only.
  engine::Event<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;
  /// Interstitial only.
  engine::Event<std::string, AdInfo> OnAdRevenuePaidEvent;
  engine::Event<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  engine::Event<std::string, AdInfo> OnAdHiddenEvent;
};

class AdSdk final : public engine::Service {
 public:
  explicit AdSdk(engine::Runtime& runtime);
  ~AdSdk() override;
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  /// The SDK of the current runtime.
  static AdSdk& Instance();

  engine::Event<SdkConfiguration> OnSdkInitializedEvent;
  FormatNotices Rewarded;
  FormatNotices Interstitial;

  // --- Calls of the game ----------------------------------------------------------------------
  void SetSdkKey(const std::string& key);
  /// Starts the SDK; the initialised notice follows. Without a key the SDK never becomes ready
  /// (a warning says so, without any value).
  void InitializeSdk();
  bool IsInitialized() const { return _initialized; }
  void SetHasUserConsent(bool consent);

  void LoadRewardedAd(const std::string& adUnitId);
  bool IsRewardedAdReady(const std::string& adUnitId) const;
  void ShowRewardedAd(const std::string& adUnitId);
  void LoadInterstitial(const std::string& adUnitId);
  bool IsInterstitialReady(const std::string& adUnitId) const;
  void ShowInterstitial(const std::string& adUnitId);

  void CreateBanner(const std::string& adUnitId, BannerPosition position);
  void ShowBanner(const std::string& adUnitId);
  void HideBanner(const std::string& adUnitId);

  // --- The viewer, through the scene's view of the ad ------------------------------------------
  /// The ad on screen, if any.
  const std::optional<ShowingAd>& Showing() const { return _showing; }
  /// Unscaled seconds until the ad on screen has been watched to its end; 0 without one.
  double ShowingSecondsLeft() const;
  /// The viewer closes the ad on screen: hidden in the next delivery, without the reward while
  /// the watch time has not run out. Nothing without an ad on screen.
  void CloseAd();
  /// The viewer taps the ad on screen: clicked in the next delivery, once a show.
  void ClickAd();

  // --- For tests and the stand-in's settings ---------------------------------------------------
  const SdkBehaviour& Behaviour() const { return _behaviour; }
  void SetBehaviour(const SdkBehaviour& behaviour) { _behaviour = behaviour; }

  bool HasSdkKey() const { return !_sdkKey.empty(); }
  /// What the game last told about consent; empty when it never did.
  std::optional<bool> HasUserConsent() const { return _userConsent; }
  bool IsBannerCreated(const std::string& adUnitId) const { return _banners.count(adUnitId) != 0; }
  bool IsBannerShown(const std::string& adUnitId) const;

  /// The calls kept: the latest ones, oldest first.
  static constexpr size_t kMaxCalls = 400;
  /// The last kMaxCalls calls of the game in order, as "Name" or "Name <ad unit id>" (the key is
  /// left out).
  const std::vector<std::string>& Calls() const { return _calls.Items(); }
  /// How many times the game called `call` (any ad unit id) among the calls kept.
  int CountCalls(const std::string& call) const;

  /// Makes an ad of `format` ready or not for `adUnitId`, as a fill would (no notice).
  void SetAdReady(AdFormat format, const std::string& adUnitId, bool ready);
  /// Queues one notice for `adUnitId`, due `delaySeconds` of unscaled time from now. Notify
  /// of Loaded also makes the ad ready; of Displayed or DisplayFailed uses it up.
  void Notify(AdFormat format, Notice notice, const std::string& adUnitId, double delaySeconds = 0.0);
  /// Queues the initialised notice with `state`.
  void NotifyInitialized(ConsentDialogState state, double delaySeconds = 0.0);

  /// Raises every notice that is due, in the order queued. Notices queued meanwhile wait for
  /// the next delivery.
  void DeliverNotices();
  size_t PendingNoticeCount() const { return _pending.size(); }

 private:
  struct Pending {
    double due;
    std::function<void()> raise;
  };
  using ReadyMap = std::map<std::string, bool>;

  void Post(double delaySeconds, std::function<void()> raise);
  void Load(AdFormat format, const std::string& adUnitId);
  void Show(AdFormat format, const std::string& adUnitId);
  bool IsReady(AdFormat format, const std::string& adUnitId) const;
  ReadyMap& ReadyOf(AdFormat format) { return format == AdFormat::Rewarded ? _rewardedReady : _interstitialReady; }
  FormatNotices& NoticesOf(AdFormat format) { return format == AdFormat::Rewarded ? Rewarded : Interstitial; }
  /// Raises `notice` now.
  void Raise(AdFormat format, Notice notice, const std::string& adUnitId);
  /// Takes show `serial` off the screen, if it is still up: the reward first when it was
  /// watched to the end, then hidden.
  void EndShow(uint64_t serial, bool watchedToEnd);
  double Now() const;

  engine::Runtime& _runtime;
  int _phaseHandler = 0;
  SdkBehaviour _behaviour;
  std::string _sdkKey;
  bool _initialized = false;
  std::optional<bool> _userConsent;
  double _fillCredit = 0.0;
  ReadyMap _rewardedReady, _interstitialReady;
  std::map<std::string, bool> _banners;  // created banners: shown or hidden
  // The call list of a long run stays bounded: the oldest call goes when a new one comes.
  class CallLog {
   public:
    void push_back(std::string call) {
      if (_items.size() >= kMaxCalls) _items.erase(_items.begin());
      _items.push_back(std::move(call));
    }
    void emplace_back(const char* call) { push_back(call); }
    const std::vector<std::string>& Items() const { return _items; }

   private:
    std::vector<std::string> _items;
  };
  CallLog _calls;
  std::vector<Pending> _pending;
  std::optional<ShowingAd> _showing;
  uint64_t _showSerial = 0;
};

}  // namespace kits::ads
