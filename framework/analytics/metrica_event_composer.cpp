/*
 * Setters funnel through Add into one parameter list, so an event's parameters keep the order of
 * the calls that set them. Report pairs that list with the name of the event kind and hands both
 * to the analytics client; ReportImmediate does the same and then asks the client to send its
 * buffer. Setters throw to the caller, while the two report methods turn a std::exception into a
 * log line, so building an event can fail but reporting it does not interrupt the game. Nothing
 * here empties the list after a report, so a composer serves one event.
 */
#include "framework/analytics/metrica_event_composer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "engine/core/log.h"
#include "kits/analytics/network_reachability.h"

namespace Tamsel::Scripts::AppMetricaHelper::Core {

namespace {
// Works byte by byte, so it folds single-byte letters and does not treat a multi-byte UTF-8 letter
// as one. The lambda takes unsigned char because std::tolower is undefined for negative values,
// which a signed char gives for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

MetricaEventComposer& MetricaEventComposer::Add(const std::string& key, kits::analytics::ParamValue value) {
  // The duplicate check runs before the append, so a throw leaves the list as it was. SetAdsResult
  // and SetEndGameResult share the key "result": an event that called one of them throws on the
  // other.
  const bool present = std::any_of(_eventContainer.begin(), _eventContainer.end(),
                                   [&key](const auto& entry) { return entry.first == key; });
  if (present) throw std::invalid_argument("an item with the key \"" + key + "\" has already been added");
  _eventContainer.emplace_back(key, std::move(value));
  return *this;
}

MetricaEventComposer& MetricaEventComposer::SetType(AdsManage::AdType adType) {
  // No default case, so compilers can warn when a new enumerator is not handled. A value cast from
  // an unlisted integer passes the switch and reaches the throw.
  switch (adType) {
    case AdsManage::AdType::Reward: return Add("ad_type", std::string("rewarded"));
    case AdsManage::AdType::Interstitial: return Add("ad_type", std::string("interstitial"));
  }
  throw std::out_of_range("adType: " + std::to_string(static_cast<int32_t>(adType)) + " is not an ad type");
}

MetricaEventComposer& MetricaEventComposer::SetPlacement(const std::string& placement) {
  // Lower case merges spellings: "Main_Menu" and "main_menu" are reported as the same placement.
  return Add("placement", Lower(placement));
}

MetricaEventComposer& MetricaEventComposer::SetConnectionCheck() {
  // Reachability is read when the setter is called, not when the event is sent. The int32_t makes
  // the parameter a number, 1 or 0, instead of a bool.
  return Add("connection", int32_t{kits::analytics::NetworkReachability::Instance().IsReachable() ? 1 : 0});
}

MetricaEventComposer& MetricaEventComposer::SetAdsResult(const std::string& result) { return Add("result", result); }
MetricaEventComposer& MetricaEventComposer::SetLevelNumber(int32_t levelNumber) {
  return Add("level_number", levelNumber);
}
MetricaEventComposer& MetricaEventComposer::SetLevelName(const std::string& levelName) {
  return Add("level_name", levelName);
}
MetricaEventComposer& MetricaEventComposer::SetLevelCount(int32_t levelCount) { return Add("level_count", levelCount); }
MetricaEventComposer& MetricaEventComposer::SetLevelDifficult(const std::string& levelDifficult) {
  return Add("level_diff", levelDifficult);
}
MetricaEventComposer& MetricaEventComposer::SetLevelLoop(int32_t levelLoop) { return Add("level_loop", levelLoop); }
MetricaEventComposer& MetricaEventComposer::SetLevelType(const std::string& levelType) {
  return Add("level_type", levelType);
}

MetricaEventComposer& MetricaEventComposer::SetEndGameResult(EndGameType endGameType) {
  switch (endGameType) {
    case EndGameType::Win: return Add("result", std::string("win"));
    case EndGameType::Lose: return Add("result", std::string("lose"));
    case EndGameType::Restart: return Add("result", std::string("restart"));
    case EndGameType::Leave: return Add("result", std::string("leave"));
  }
  throw std::out_of_range("endGameType: " + std::to_string(static_cast<int32_t>(endGameType)) +
                          " is not an end of game");
}

MetricaEventComposer& MetricaEventComposer::SetLevelPlayTime(int32_t seconds) { return Add("time", seconds); }
MetricaEventComposer& MetricaEventComposer::SetProgress(int32_t progress) { return Add("progress", progress); }
MetricaEventComposer& MetricaEventComposer::SetAmountContinuePlayForAds(int32_t amount) {
  return Add("continue", amount);
}
MetricaEventComposer& MetricaEventComposer::SetReason(const std::string& reason) { return Add("show_reason", reason); }
MetricaEventComposer& MetricaEventComposer::SetResult(int32_t result) { return Add("rate_result", result); }

// The names cannot be derived from the enumerators: VideAdsStarted gives "video_ads_started" and
// VideoAdsWatched gives "video_ads_watch". Renaming an enumerator is harmless, but changing a
// string changes the event name that is reported.
std::string MetricaEventComposer::GetEventName(AdsEventType adsEventType) {
  switch (adsEventType) {
    case AdsEventType::LevelFinish: return "level_finish";
    case AdsEventType::LevelStart: return "level_start";
    case AdsEventType::VideAdsStarted: return "video_ads_started";
    case AdsEventType::VideAdsAvailable: return "video_ads_available";
    case AdsEventType::VideoAdsWatched: return "video_ads_watch";
    case AdsEventType::RateUs: return "rate_us";
  }
  throw std::out_of_range("adsEventType: " + std::to_string(static_cast<int32_t>(adsEventType)) +
                          " is not an event kind");
}

void MetricaEventComposer::Report() {
  // Gathers both kinds of failure, a refused status and an exception, so that one failed report
  // writes one log line.
  std::optional<std::string> error;
  try {
    auto& client = kits::analytics::AnalyticsClient::Instance();
    // The level events go with the counters they describe: journaled, sent exactly once.
    const bool durable = _adsEventType == AdsEventType::LevelStart || _adsEventType == AdsEventType::LevelFinish;
    // GetEventName is called inside the try, so an event kind outside the enumeration ends as a
    // log line here, unlike a bad enumeration value given to a setter.
    if (engine::Status s = client.ReportEvent(GetEventName(_adsEventType), _eventContainer, durable); !s)
      error = s.ErrorMessage();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error) engine::Log::Info("AppMetrica send event error. ", *error);
}

void MetricaEventComposer::ReportImmediate() {
  // Report swallows its errors, so the send below is attempted even when this event was refused;
  // events buffered earlier can still go out.
  Report();
  // A failing send is said by the client, once, and again once it works: not at every try.
  try {
    (void)kits::analytics::AnalyticsClient::Instance().SendEventsBuffer();
  } catch (const std::exception& e) {
    engine::Log::Info("AppMetrica SendEventsBuffer error. ", e.what());
  }
}

}  // namespace Tamsel::Scripts::AppMetricaHelper::Core
