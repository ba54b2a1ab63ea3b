#pragma once
// Builds one analytics event: created for one event kind, filled by chained setters that each add
// one named parameter, then handed to the analytics client. The setters fix the parameter keys and
// value encodings the back end sees; which parameters an event carries is the adapter's business.
//
//   MetricaEventComposer(AdsEventType::RateUs).SetReason("menu").SetResult(5).Report();
//
// Sending never fails loudly: a report the client refuses becomes one information line in the
// log; a failing send is said by the client, once, with one more line when it works again.
// level_start and level_finish are durable (journaled with the counters, sent exactly once).
// Setter misuse (a value outside its enumeration, a key added twice) throws to the caller.

#include <cstdint>
#include <string>

#include "framework/analytics/ad_type.h"
#include "framework/analytics/ads_event_type.h"
#include "framework/analytics/end_game_type.h"
#include "kits/analytics/analytics_client.h"

namespace Tamsel::Scripts::AppMetricaHelper::Core {

class MetricaEventComposer {
 public:
  explicit MetricaEventComposer(AdsEventType adsEventType) : _adsEventType(adsEventType) {}

  /// "ad_type": "rewarded" or "interstitial"; std::out_of_range naming adType otherwise.
  MetricaEventComposer& SetType(AdsManage::AdType adType);
  /// "placement", in lower case.
  MetricaEventComposer& SetPlacement(const std::string& placement);
  /// "connection": 1 when the device can reach a network, else 0.
  MetricaEventComposer& SetConnectionCheck();
  /// "result", unchanged.
  MetricaEventComposer& SetAdsResult(const std::string& result);
  MetricaEventComposer& SetLevelNumber(int32_t levelNumber);
  MetricaEventComposer& SetLevelName(const std::string& levelName);
  MetricaEventComposer& SetLevelCount(int32_t levelCount);
  MetricaEventComposer& SetLevelDifficult(const std::string& levelDifficult);
  MetricaEventComposer& SetLevelLoop(int32_t levelLoop);
  MetricaEventComposer& SetLevelType(const std::string& levelType);
  /// "result": win, lose, restart or leave.
  MetricaEventComposer& SetEndGameResult(EndGameType endGameType);
  /// "time", in whole seconds.
  MetricaEventComposer& SetLevelPlayTime(int32_t seconds);
  MetricaEventComposer& SetProgress(int32_t progress);
  MetricaEventComposer& SetAmountContinuePlayForAds(int32_t amount);
  MetricaEventComposer& SetReason(const std::string& reason);
  MetricaEventComposer& SetResult(int32_t result);

  /// Hands the event to the analytics client's buffer. Errors are logged and swallowed.
  void Report();
  /// Report(), then asks the client to send its buffer now (unless a send hold is on).
  void ReportImmediate();

  const kits::analytics::EventParams& Parameters() const { return _eventContainer; }

 private:
  /// std::out_of_range naming adsEventType for a value outside the enumeration.
  static std::string GetEventName(AdsEventType adsEventType);
  MetricaEventComposer& Add(const std::string& key, kits::analytics::ParamValue value);

  AdsEventType _adsEventType;
  kits::analytics::EventParams _eventContainer;
};

}  // namespace Tamsel::Scripts::AppMetricaHelper::Core
