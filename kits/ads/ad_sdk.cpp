/*
 * Plays an ad network inside the process. Calls of the game are logged, then change the ready maps
 * or queue closures with a due time in _pending; the Input phase handler runs DeliverNotices,
 * which raises those that are due. Load decides whether a request fills, and Show uses up the
 * ready flag and puts an ad in _showing. That ad leaves the screen through EndShow, reached from
 * the watch timer or from CloseAd, whichever is delivered first.
 */
#include "kits/ads/ad_sdk.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"

namespace kits::ads {

namespace {
constexpr const char* kNetworkName = "stand-in";
}

AdSdk::AdSdk(engine::Runtime& runtime) : _runtime(runtime) {
  _phaseHandler = _runtime.AddPhaseHandler(engine::Phase::Input, [this] { DeliverNotices(); });
}

// The handler captured `this`, so it has to be gone before the object is.
AdSdk::~AdSdk() { _runtime.RemovePhaseHandler(_phaseHandler); }

AdSdk& AdSdk::Instance() { return engine::Runtime::Current().GetService<AdSdk>(); }

// A pause stops the stand-in network's clock: a shown ad's watch time, like the game, waits.
double AdSdk::Now() const { return _runtime.UnpausedTime(); }

void AdSdk::SetSdkKey(const std::string& key) {
  // Logged by name alone, so the key does not show up in Calls().
  _calls.emplace_back("SetSdkKey");
  _sdkKey = key;
}

void AdSdk::InitializeSdk() {
  _calls.emplace_back("InitializeSdk");
  if (_sdkKey.empty()) {
    engine::Log::Warning("ad SDK: no SDK key was set; the SDK stays uninitialised");
    return;
  }
  if (_behaviour.automatic) NotifyInitialized(_behaviour.consentDialogState, _behaviour.initializeSeconds);
}

void AdSdk::SetHasUserConsent(bool consent) {
  _calls.emplace_back(consent ? "SetHasUserConsent true" : "SetHasUserConsent false");
  _userConsent = consent;
}

void AdSdk::LoadRewardedAd(const std::string& adUnitId) {
  _calls.push_back("LoadRewardedAd " + adUnitId);
  Load(AdFormat::Rewarded, adUnitId);
}

bool AdSdk::IsRewardedAdReady(const std::string& adUnitId) const { return IsReady(AdFormat::Rewarded, adUnitId); }

void AdSdk::ShowRewardedAd(const std::string& adUnitId) {
  _calls.push_back("ShowRewardedAd " + adUnitId);
  Show(AdFormat::Rewarded, adUnitId);
}

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
  _calls.push_back("LoadInterstitial " + adUnitId);
  Load(AdFormat::Interstitial, adUnitId);
}

bool AdSdk::IsInterstitialReady(const std::string& adUnitId) const {
  return IsReady(AdFormat::Interstitial, adUnitId);
}

void AdSdk::ShowInterstitial(const std::string& adUnitId) {
  _calls.push_back("ShowInterstitial " + adUnitId);
  Show(AdFormat::Interstitial, adUnitId);
}

void AdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  _calls.push_back(std::string(position == BannerPosition::BottomCenter ? "CreateBanner bottom " : "CreateBanner top ") +
                   adUnitId);
  // Creating a banner again under the same id resets it to hidden.
  _banners[adUnitId] = false;
}

void AdSdk::ShowBanner(const std::string& adUnitId) {
  _calls.push_back("ShowBanner " + adUnitId);
  // For an id without a created banner the call is logged but adds no entry, so IsBannerCreated
  // stays false.
  if (auto it = _banners.find(adUnitId); it != _banners.end()) it->second = true;
}

void AdSdk::HideBanner(const std::string& adUnitId) {
  _calls.push_back("HideBanner " + adUnitId);
  if (auto it = _banners.find(adUnitId); it != _banners.end()) it->second = false;
}

bool AdSdk::IsBannerShown(const std::string& adUnitId) const {
  auto it = _banners.find(adUnitId);
  return it != _banners.end() && it->second;
}

int AdSdk::CountCalls(const std::string& call) const {
  return static_cast<int>(std::count_if(_calls.Items().begin(), _calls.Items().end(), [&](const std::string& c) {
    // Matches the whole entry or a prefix that ends at a space: "ShowBanner" counts "ShowBanner
    // x", while "Show" does not count it. "SetHasUserConsent" counts both its true and its false
    // entries.
    return c == call || (c.size() > call.size() && c.compare(0, call.size(), call) == 0 && c[call.size()] == ' ');
  }));
}

void AdSdk::SetAdReady(AdFormat format, const std::string& adUnitId, bool ready) { ReadyOf(format)[adUnitId] = ready; }

bool AdSdk::IsReady(AdFormat format, const std::string& adUnitId) const {
  const ReadyMap& map = format == AdFormat::Rewarded ? _rewardedReady : _interstitialReady;
  auto it = map.find(adUnitId);
  return it != map.end() && it->second;
}

void AdSdk::Notify(AdFormat format, Notice notice, const std::string& adUnitId, double delaySeconds) {
  Post(delaySeconds, [this, format, notice, adUnitId] { Raise(format, notice, adUnitId); });
}

void AdSdk::NotifyInitialized(ConsentDialogState state, double delaySeconds) {
  Post(delaySeconds, [this, state] {
    // Set at delivery and before the event, so a handler that asks IsInitialized() already gets
    // true.
    _initialized = true;
    SdkConfiguration configuration;
    configuration.ConsentDialogState = state;
    OnSdkInitializedEvent.Invoke(configuration);
  });
}

void AdSdk::Post(double delaySeconds, std::function<void()> raise) {
  // The due time is fixed when the notice is queued. A negative delay counts as 0, which still
  // means the next delivery and not this call.
  _pending.push_back({Now() + std::max(0.0, delaySeconds), std::move(raise)});
}

void AdSdk::Load(AdFormat format, const std::string& adUnitId) {
  if (!_behaviour.automatic) return;
  bool fills = false;
  // An empty ad unit id fails to load and leaves the credit as it was.
  if (!adUnitId.empty()) {
    // Spread the fills evenly instead of drawing them, so the game's random numbers are untouched.
    _fillCredit += std::clamp(_behaviour.fillRate, 0.0, 1.0);
    // At a fill rate of 0.4 the credit runs 0.4, 0.8, 1.2: the third load fills and leaves 0.2,
    // then 0.6 and 1.0 make the fifth fill, two in five. The small tolerance catches rounding, as
    // ten additions of 0.1 end just below 1.
    if (_fillCredit >= 1.0 - 1e-9) {
      _fillCredit -= 1.0;
      fills = true;
    }
  }
  Notify(format, fills ? Notice::Loaded : Notice::LoadFailed, adUnitId, _behaviour.loadSeconds);
}

void AdSdk::Show(AdFormat format, const std::string& adUnitId) {
  // Read before the next line clears the flag, or every show would count as not ready.
  const bool ready = IsReady(format, adUnitId);
  ReadyOf(format)[adUnitId] = false;  // a shown ad is used up, whether or not it displays
  if (!_behaviour.automatic) return;
  // A second show while an ad is up fails too, and its own ready ad is already used up by then.
  if (!ready || _behaviour.failDisplay || _showing) {
    Notify(format, Notice::DisplayFailed, adUnitId);
    return;
  }
  // The serial ties the watch timer to this show. If the viewer closes the ad early and another
  // one goes up, the old timer arrives with an outdated serial and EndShow ignores it.
  const uint64_t serial = ++_showSerial;
  // `clicked` starts true when the settings' viewer clicks, so a later ClickAd does not report a
  // second click.
  _showing = ShowingAd{format, adUnitId, Now() + std::max(0.0, _behaviour.watchSeconds), _behaviour.clickAd};
  Notify(format, Notice::Displayed, adUnitId);
  if (_behaviour.clickAd) Notify(format, Notice::Clicked, adUnitId);
  // An interstitial pays on its impression.
  if (format == AdFormat::Interstitial) Notify(format, Notice::RevenuePaid, adUnitId);
  // Queued after Displayed, so even a watch time of 0 hides the ad after it was displayed.
  // `watchToEnd` is read when the timer fires, so a change of behaviour during the ad still
  // counts.
  Post(_behaviour.watchSeconds, [this, serial] { EndShow(serial, _behaviour.watchToEnd); });
}

double AdSdk::ShowingSecondsLeft() const { return _showing ? std::max(0.0, _showing->endsAt - Now()) : 0.0; }

void AdSdk::CloseAd() {
  if (!_showing) return;
  const uint64_t serial = _showSerial;
  // Closed on the last frame of the watch time or after it: that is the end, not early.
  const bool atTheEnd = Now() + 1e-9 >= _showing->endsAt;
  // Whether the end was reached is settled at the moment of closing, not at delivery. Closing at
  // 4.9 of 5 seconds gives no reward even if the delivery comes at 5.1: the close is due earlier
  // than the timer, runs first, and the timer then finds no ad.
  Post(0.0, [this, serial, atTheEnd] { EndShow(serial, atTheEnd); });
}

void AdSdk::ClickAd() {
  if (!_showing || _showing->clicked) return;
  // Marked at once and not at delivery, so two taps in one frame queue one notice.
  _showing->clicked = true;
  Notify(_showing->format, Notice::Clicked, _showing->adUnitId);
}

void AdSdk::EndShow(uint64_t serial, bool watchedToEnd) {
  if (!_showing || serial != _showSerial) return;  // already closed
  const ShowingAd ad = *_showing;
  // Cleared before the notices go out, with the ad copied first: a reward or hidden handler sees
  // an empty screen and can show the next ad straight away.
  _showing.reset();
  if (watchedToEnd && ad.format == AdFormat::Rewarded) Raise(ad.format, Notice::ReceivedReward, ad.adUnitId);
  Raise(ad.format, Notice::Hidden, ad.adUnitId);
}

void AdSdk::Raise(AdFormat format, Notice notice, const std::string& adUnitId) {
  FormatNotices& notices = NoticesOf(format);
  AdInfo info;
  info.AdUnitIdentifier = adUnitId;
  info.NetworkName = kNetworkName;
  switch (notice) {
    case Notice::Loaded:
      // Flagged ready before the event, so a handler may show the ad from within it.
      ReadyOf(format)[adUnitId] = true;
      notices.OnAdLoadedEvent.Invoke(adUnitId, info);
      return;
    case Notice::LoadFailed:
      notices.OnAdLoadFailedEvent.Invoke(adUnitId, ErrorInfo{204, "no fill"});
      return;
    case Notice::Displayed:
      notices.OnAdDisplayedEvent.Invoke(adUnitId, info);
      return;
    case Notice::Clicked:
      notices.OnAdClickedEvent.Invoke(adUnitId, info);
      return;
    case Notice::ReceivedReward:
      notices.OnAdReceivedRewardEvent.Invoke(adUnitId, Reward{"coins", 1}, info);
      return;
    case Notice::RevenuePaid:
      info.Revenue = 0.001;
      notices.OnAdRevenuePaidEvent.Invoke(adUnitId, info);
      return;
    case Notice::DisplayFailed:
      notices.OnAdDisplayFailedEvent.Invoke(adUnitId, ErrorInfo{-1, "display failed"}, info);
      return;
    case Notice::Hidden:
      notices.OnAdHiddenEvent.Invoke(adUnitId, info);
      return;
  }
}

void AdSdk::DeliverNotices() {
  if (_pending.empty()) return;
  const double now = Now() + 1e-9;
  // Most frames nothing is due yet: nothing to sort out then.
  if (std::none_of(_pending.begin(), _pending.end(), [now](const Pending& p) { return p.due <= now; })) return;
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (Pending& p : _pending) (p.due <= now ? due : later).push_back(std::move(p));
  // The rest is put back before anything is raised, so a handler that queues a notice appends to
  // the new list and cannot disturb the loop below.
  _pending = std::move(later);
  // Order is by due time, and the stable sort keeps queue order among equals: A due at 3, B at 2
  // and C at 2 come out as B, C, A.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  for (const Pending& p : due) p.raise();
}

}  // namespace kits::ads
