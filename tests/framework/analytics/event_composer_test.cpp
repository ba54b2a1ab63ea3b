// The event composer: event names, keys and value encodings, order, setter misuse, and the two
// guarded sends.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "framework/analytics/metrica_event_composer.h"
#include "kits/analytics/analytics_client.h"
#include "kits/analytics/network_reachability.h"
#include "runtime_fixture.h"
#include "analytics_db_reader.h"

namespace {

using AdsManage::AdType;
using kits::analytics::AnalyticsClient;
using kits::analytics::ParamValue;
using Tamsel::Scripts::EndGameType;
using Tamsel::Scripts::AppMetricaHelper::Core::AdsEventType;
using Tamsel::Scripts::AppMetricaHelper::Core::MetricaEventComposer;
using testsupport::KeysOf;
using testsupport::LogCapture;
using testsupport::ReadAnalyticsDb;

class ComposerTest : public testsupport::RuntimeTest {
 protected:
  std::filesystem::path Db() const { return saveDir / "analytics.db"; }
  // Returns the value of the single parameter. The size check is an EXPECT and does not stop the
  // test, so the empty case is handled apart: front() on an empty vector is undefined.
  static ParamValue Only(const MetricaEventComposer& composer) {
    EXPECT_EQ(composer.Parameters().size(), 1u);
    return composer.Parameters().empty() ? ParamValue() : composer.Parameters().front().second;
  }
};

// One event kind and the name it must have in the store. The name also serves as the name of the
// generated test.
struct NameCase {
  AdsEventType kind;
  const char* name;
};

class EventNameTest : public ComposerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EventNameTest, EachKindIsStoredUnderItsEventName) {
  // One parameter is enough, since only the name is checked. ReportImmediate is used because a
  // plain Report leaves the event in the buffer, where the database reader would not find it.
  MetricaEventComposer(GetParam().kind).SetResult(1).ReportImmediate();
  const auto rows = ReadAnalyticsDb(Db());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventNameTest,
                         ::testing::Values(NameCase{AdsEventType::LevelFinish, "level_finish"},
                                           NameCase{AdsEventType::LevelStart, "level_start"},
                                           NameCase{AdsEventType::VideAdsStarted, "video_ads_started"},
                                           NameCase{AdsEventType::VideAdsAvailable, "video_ads_available"},
                                           NameCase{AdsEventType::VideoAdsWatched, "video_ads_watch"},
                                           NameCase{AdsEventType::RateUs, "rate_us"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposerTest, SettersAddTheirKeysWithTheirEncodings) {
  // Each case calls one setter and gives the key and value it must add. The expected values spell
  // out int32_t or std::string, so numbers are not expected as text.
  struct Case {
    const char* what;
    std::function<void(MetricaEventComposer&)> set;
    const char* key;
    ParamValue value;
  };
  const std::vector<Case> cases = {
      {"rewarded", [](auto& c) { c.SetType(AdType::Reward); }, "ad_type", std::string("rewarded")},
      {"interstitial", [](auto& c) { c.SetType(AdType::Interstitial); }, "ad_type", std::string("interstitial")},
      {"placement lower-cased", [](auto& c) { c.SetPlacement("X2_On_WIN"); }, "placement", std::string("x2_on_win")},
      {"ads result", [](auto& c) { c.SetAdsResult("Not_Available"); }, "result", std::string("Not_Available")},
      {"level number", [](auto& c) { c.SetLevelNumber(12); }, "level_number", int32_t{12}},
      {"level name", [](auto& c) { c.SetLevelName("3_level"); }, "level_name", std::string("3_level")},
      {"level count", [](auto& c) { c.SetLevelCount(-1); }, "level_count", int32_t{-1}},
      {"difficulty", [](auto& c) { c.SetLevelDifficult("easy"); }, "level_diff", std::string("easy")},
      {"loop", [](auto& c) { c.SetLevelLoop(2); }, "level_loop", int32_t{2}},
      {"type", [](auto& c) { c.SetLevelType("normal"); }, "level_type", std::string("normal")},
      {"win", [](auto& c) { c.SetEndGameResult(EndGameType::Win); }, "result", std::string("win")},
      {"lose", [](auto& c) { c.SetEndGameResult(EndGameType::Lose); }, "result", std::string("lose")},
      {"restart", [](auto& c) { c.SetEndGameResult(EndGameType::Restart); }, "result", std::string("restart")},
      {"leave", [](auto& c) { c.SetEndGameResult(EndGameType::Leave); }, "result", std::string("leave")},
      {"time", [](auto& c) { c.SetLevelPlayTime(95); }, "time", int32_t{95}},
      {"progress", [](auto& c) { c.SetProgress(100); }, "progress", int32_t{100}},
      {"continue", [](auto& c) { c.SetAmountContinuePlayForAds(3); }, "continue", int32_t{3}},
      {"reason", [](auto& c) { c.SetReason("Menu"); }, "show_reason", std::string("Menu")},
      {"rate result", [](auto& c) { c.SetResult(4); }, "rate_result", int32_t{4}},
  };
  // Every case gets a new composer. Five of them use the key result, and a setter whose key is
  // already taken throws. The event kind is the same throughout, which shows that a setter does
  // not check whether its key suits the kind.
  for (const Case& c : cases) {
    MetricaEventComposer composer(AdsEventType::RateUs);
    c.set(composer);
    // ASSERT stops the test here if nothing was added, so the indexing below stays within the
    // vector.
    ASSERT_EQ(composer.Parameters().size(), 1u) << c.what;
    EXPECT_EQ(composer.Parameters()[0].first, c.key) << c.what;
    EXPECT_EQ(composer.Parameters()[0].second, c.value) << c.what;
  }
}

TEST_F(ComposerTest, TheConnectionIsOneWithANetworkAndZeroWithout) {
  auto& network = kits::analytics::NetworkReachability::Instance();
  network.Simulate(false);
  // The setter returns the composer for chaining, and the temporary lives until the end of the
  // full expression. Only returns a copy of the value, so nothing refers to the composer
  // afterwards.
  EXPECT_EQ(Only(MetricaEventComposer(AdsEventType::VideAdsStarted).SetConnectionCheck()), ParamValue(int32_t{0}));
  // The network is looked at when the setter is called, so a new composer sees the changed state
  // at once.
  network.Simulate(true);
  EXPECT_EQ(Only(MetricaEventComposer(AdsEventType::VideAdsStarted).SetConnectionCheck()), ParamValue(int32_t{1}));
}

TEST_F(ComposerTest, ParametersReachTheStoreInTheOrderOfTheSetters) {
  // The setters are called in an order that is neither alphabetical nor the one the adapter uses,
  // so the text below can match only if the order of the calls is kept.
  MetricaEventComposer(AdsEventType::VideoAdsWatched)
      .SetResult(2)
      .SetPlacement("B")
      .SetLevelNumber(7)
      .SetType(AdType::Interstitial)
      .ReportImmediate();
  const auto rows = ReadAnalyticsDb(Db());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].paramsText, R"({"rate_result":2,"placement":"b","level_number":7,"ad_type":"interstitial"})");
}

TEST_F(ComposerTest, SetterMisuseThrowsToTheCaller) {
  MetricaEventComposer composer(AdsEventType::VideAdsAvailable);
  // The value is outside the enum's named ones. The setter refuses it at once and throws to the
  // caller, whereas an unknown event kind is noticed only when reporting and ends up in the log.
  EXPECT_THROW(composer.SetType(static_cast<AdType>(5)), std::out_of_range);
  try {
    // The same call again, this time to read the message, which must name the offending argument.
    // If it did not throw, the check above would already have failed.
    composer.SetType(static_cast<AdType>(5));
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("adType"), std::string::npos) << e.what();
  }
  composer.SetAdsResult("success");
  // Ad results and level results share the key result, so one event can carry only one of them.
  // The second setter throws and does not overwrite the first.
  EXPECT_THROW(composer.SetEndGameResult(EndGameType::Win), std::invalid_argument) << "\"result\" is taken";
  // The refused calls left nothing behind: only the ad result is in the composer.
  EXPECT_EQ(composer.Parameters().size(), 1u);
}

TEST_F(ComposerTest, AReportTheClientRefusesIsOneInformationLineAndTheFlushStillRuns) {
  // Report only buffers, which leaves one event waiting. It is there to show later that the flush
  // ran.
  MetricaEventComposer(AdsEventType::RateUs).SetResult(5).Report();
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 1u);

  // Capturing starts after the first report, so the single line expected below belongs to the
  // failing one.
  LogCapture log;
  std::vector<engine::LogLevel> levels;
  // A second sink, because the captured lines are checked as text and the level is needed as well.
  const int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view) { levels.push_back(level); });
  // The byte 0xff never occurs in valid UTF-8, which is what makes the client refuse the text. The
  // space after the escape matters: without it the letters b, a and d would be read as further hex
  // digits.
  EXPECT_NO_THROW(MetricaEventComposer(AdsEventType::LevelStart).SetLevelName("\xff bad").ReportImmediate());
  // The sink writes to a local vector through a reference, so it has to be removed before the test
  // ends.
  engine::Log::RemoveSink(sink);

  ASSERT_EQ(log.Lines().size(), 1u);
  // rfind with position 0 can match only at the start of the text, so this is a prefix check.
  EXPECT_EQ(log.Lines()[0].rfind("AppMetrica send event error. ", 0), 0u) << log.Lines()[0];
  EXPECT_GT(log.Lines()[0].size(), std::string("AppMetrica send event error. ").size()) << "the message follows";
  EXPECT_EQ(levels, (std::vector<engine::LogLevel>{engine::LogLevel::Info}));
  // The flush ran after the failed report and wrote what was buffered before.
  const auto rows = ReadAnalyticsDb(Db());
  // The refused event is neither stored nor kept for later: only the one buffered before it was
  // written.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "rate_us");
}

// The name of the kind is looked up while reporting, inside the guarded send. The failure is
// therefore logged with the name of the argument and does not reach the caller, as a setter's
// would.
TEST_F(ComposerTest, AnUnknownEventKindIsLoggedNotSent) {
  LogCapture log;
  MetricaEventComposer(static_cast<AdsEventType>(42)).SetResult(1).ReportImmediate();
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("AppMetrica send event error. ", 0), 0u);
  EXPECT_NE(log.Lines()[0].find("adsEventType"), std::string::npos) << log.Lines()[0];
  // Nothing is buffered, so an event without a name cannot turn up in a later flush.
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 0u);
}

// A failing store is one warning as it starts failing, none for the sends after it.
TEST_F(ComposerTest, AFailedFlushIsOneWarningAndKeepsTheEvents) {
  // Creates a directory where the database file belongs, with another one inside it, so the store
  // cannot be opened as a file.
  std::filesystem::create_directories(Db() / "in-the-way");
  LogCapture log;
  MetricaEventComposer(AdsEventType::LevelStart).SetLevelNumber(1).ReportImmediate();
  MetricaEventComposer(AdsEventType::LevelFinish).SetLevelNumber(1).ReportImmediate();
  // Two sends failed but only the first one logged, so a store that stays broken does not fill the
  // log.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind("analytics: cannot send events", 0), 0u) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("analytics.db"), std::string::npos) << log.Lines()[0];
  // A failed flush must leave the buffer as it is: the first event is still there after the second
  // attempt, and both can go out with a later send.
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 2u);
  // A plain report does not send, so it cannot fail on the store.
  MetricaEventComposer(AdsEventType::RateUs).SetResult(1).Report();
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
