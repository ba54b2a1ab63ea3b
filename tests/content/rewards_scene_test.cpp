// The rewards part of the game scene as main loads it: a won level paid through the real
// buttons (also doubled by a rewarded ad from the stand-in SDK), a lost level restarted by the
// countdown, the cheat menu opened by a tap burst; and the ad settings it is built from.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "content/ads_settings.h"
#include "engine/core/data.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_item.h"
#include "engine/ui/ui_system.h"
#include "engine/view/camera.h"
#include "framework/ads/ad_manager.h"
#include "framework/ads/reward_ad.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/cheat_menu.h"
#include "framework/ui/coin.h"
#include "framework/ui/leader_board.h"
#include "framework/ui/money.h"
#include "framework/ui/win_screen.h"
#include "kits/analytics/analytics_client.h"
#include "analytics_db_reader.h"
#include "game_scene_fixture.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;
using Tamsel::UI::Scripts::CoinsBehaviour::Money;

// Each test starts with the game scene already loaded and drives it from outside: through the
// communicator, through taps on named objects, and by running frames. The helpers here treat 60
// frames as one second, and the frame counts in the tests follow the same measure.
class RewardsSceneTest : public testsupport::GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    LoadGameScene();
  }
  // Looks for the text among the object's children, hidden ones included. An object without a text
  // gives "(no label)", so a comparison fails with a readable value instead of dereferencing null.
  static std::string LabelOf(engine::GameObject& object) {
    const auto* text = object.GetComponentInChildren<engine::Text>(true);
    return text != nullptr ? text->GetText() : "(no label)";
  }
  // Wins directly through the communicator, without playing. The frame after each call lets the
  // scene's per-frame work run between start and win, and again before the caller looks at the win
  // screen.
  void WinLevel() {
    Communicator::Instance().StartLevel();
    Frames(1);
    Communicator::Instance().Win();
    Frames(1);
  }
  // Checks the condition before each frame, so one that already holds runs no frame at all. A
  // limit of 3.0 seconds allows at most 180 frames. Running out of time is not reported, so
  // callers check the same condition again afterwards.
  void RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i) Frames(1);
  }
};

TEST_F(RewardsSceneTest, TheInterfaceIsSeenThroughItsOwnCameraAndTheEndScreensStartHidden) {
  engine::GameObject& camera = Object("UI Camera");
  EXPECT_FALSE(camera.CompareTag(engine::Camera::kMainCameraTag));
  EXPECT_NE(engine::Camera::Main(), camera.GetComponent<engine::Camera>()) << "the main camera stays the game's";
  auto* canvas = Object("RewardsUI").GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->EventCamera(), camera.GetComponent<engine::Camera>());
  // Find passes over inactive objects, so null is the expected answer while the screens are
  // hidden.
  for (const char* screen : {"WinScreen", "AdsWinScreen", "LoseScreen", "AdsLoseScreen"})
    EXPECT_EQ(runtime->GetScene().Find(screen), nullptr) << screen << " is inactive";
  EXPECT_NE(Money::Instance.Get(), nullptr);
  EXPECT_NE(Tamsel::Scripts::Ads::AdManager::Instance.Get(), nullptr);
  EXPECT_NE(Tamsel::Scripts::Ads::AdManager::RewardAd(), nullptr);
  // Inactive objects are counted too, so a second wallet on a hidden screen would also fail this.
  EXPECT_EQ(engine::FindObjectsOfType<Money>(true).size(), 1u) << "one wallet";
  // The two searches work as a pair: the first, with inactive objects included, shows that a board
  // exists, and the second, among active ones, shows that it is hidden.
  EXPECT_NE(engine::FindObjectOfType<Tamsel::UI::Scripts::LeaderBoard>(true), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<Tamsel::UI::Scripts::LeaderBoard>(false), nullptr) << "the boards start hidden";
}

TEST_F(RewardsSceneTest, AWonLevelIsPaidThroughTheButtonsIntoTheWalletAndTheNextLevelFollows) {
  WinLevel();
  engine::GameObject& win = Object("WinScreen");
  EXPECT_EQ(LabelOf(*Below(win, "Level")), "LEVEL 1");
  EXPECT_EQ(LabelOf(*Below(win, "Reward")), "+10");
  TapOn(*Below(win, "NoThanks"));
  EXPECT_FALSE(Below(win, "NoThanks")->ActiveSelf()) << "the choice is made";
  // Waits for the level number to change instead of a fixed time, for at most 180 frames. The
  // check after it is what fails if the level never comes.
  RunUntil([] { return LevelInfoContainer::CurrentUILevel() == 2; }, 3.0);
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 2) << "the next level is built";
  // The stored amount and the label are checked apart, since one could be right while the other
  // lags behind.
  EXPECT_EQ(Money::Instance->RealAmount(), 10);
  EXPECT_EQ(LabelOf(Object("Money")), "10");
  EXPECT_FALSE(win.ActiveSelf());
  EXPECT_TRUE(Object("TapToStart").ActiveSelf());
}

TEST_F(RewardsSceneTest, TheStandInSdkServesARewardedAdThatDoublesTheReward) {
  engine::Prefs::Current().SetInt("consentDialog", 1);  // consent given in an earlier run
  // The stand-in's settings: ready after 0.5 s, an ad loaded 0.5 s later, a 3 s view.
  RunUntil([] { return Tamsel::Scripts::Ads::AdManager::RewardAd()->IsAvailable(); }, 3.0);
  ASSERT_TRUE(Tamsel::Scripts::Ads::AdManager::RewardAd()->IsAvailable());
  WinLevel();
  engine::GameObject& win = Object("WinScreen");
  TapOn(*Below(win, "ClaimX2"));
  EXPECT_TRUE(Below(win, "ClaimX2")->ActiveSelf()) << "nothing changes while the ad plays";
  // The limit of 5 s leaves room for the 3 s view. The label then goes from +10 to +20, twice the
  // plain reward.
  RunUntil([&] { return LabelOf(*Below(win, "Reward")) == "+20"; }, 5.0);
  EXPECT_EQ(LabelOf(*Below(win, "Reward")), "+20");
  RunUntil([] { return LevelInfoContainer::CurrentUILevel() == 2; }, 3.0);
  EXPECT_EQ(Money::Instance->RealAmount(), 20);

  // Events wait in a buffer, so they have to be sent on before the database is read.
  ASSERT_TRUE(kits::analytics::AnalyticsClient::Instance().SendEventsBuffer());
  const auto watched = testsupport::StoredEventsNamed(saveDir / "analytics.db", "video_ads_watch");
  // Exactly one view must be stored. Stopping here on any other count also keeps the indexing
  // below within the list.
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].params["result"], "watched");
  EXPECT_EQ(watched[0].params["placement"], "x2_on_win");
  // One load came before the view and one after it, which makes two.
  EXPECT_EQ(kits::ads::AdSdk::Instance().CountCalls("LoadRewardedAd"), 2) << "the next ad is loaded at once";
}

TEST_F(RewardsSceneTest, ALostLevelRestartsAfterTheCountdown) {
  Communicator::Instance().StartLevel();
  Frames(1);
  Communicator::Instance().Lose();
  // No frame is run after the loss: the screen must be open, with its level and its full
  // countdown, as soon as Lose returns.
  engine::GameObject& lose = Object("LoseScreen");
  EXPECT_EQ(LabelOf(*Below(lose, "Level")), "LEVEL 1");
  EXPECT_EQ(LabelOf(*Below(lose, "CountDownCircle")), "10");
  // 660 frames are 11 s, one second more than the 10 the countdown starts from.
  Frames(11 * 60);
  EXPECT_FALSE(lose.ActiveSelf());
  EXPECT_TRUE(Object("TapToStart").ActiveSelf());
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 1) << "the same level again";
}

TEST_F(RewardsSceneTest, ATapBurstInTheTopRightCornerOpensTheCheatsAndTheirButtonsWork) {
  Communicator::Instance().StartLevel();  // the start screen would take the taps
  Frames(1);
  engine::GameObject& area = Object("CheatMenuTap");
  for (int i = 0; i < 5; ++i) TapOn(area);
  Frames(1);
  engine::GameObject& window = Object("CheatMenuWindow");
  ASSERT_TRUE(window.ActiveSelf());
  engine::GameObject* addCoins = nullptr;
  engine::GameObject* close = nullptr;
  // The buttons are told apart by their labels, so changing a label in the menu means changing it
  // here as well.
  for (engine::Button* button : window.GetComponentsInChildren<engine::Button>()) {
    if (LabelOf(button->gameObject()) == "+5 COINS") addCoins = &button->gameObject();
    if (LabelOf(button->gameObject()) == "CLOSE") close = &button->gameObject();
  }
  ASSERT_NE(addCoins, nullptr);
  ASSERT_NE(close, nullptr);
  TapOn(*addCoins);
  // 90 frames are 1.5 s, time for the added coins to reach the wallet before it is read.
  Frames(90);
  EXPECT_EQ(Money::Instance->RealAmount(), 5);
  TapOn(*close);
  EXPECT_FALSE(window.ActiveSelf());
}

TEST_F(RewardsSceneTest, TheWinAndLossCheatsActOnlyWhileALevelIsPlayed) {
  auto& hub = Communicator::Instance();
  // The counters listen to the events themselves, so a cheat that is ignored shows as a count that
  // stays the same.
  int wins = 0, losses = 0;
  hub.OnWin.Subscribe(this, [&wins] { ++wins; });
  hub.OnLoose.Subscribe(this, [&losses] { ++losses; });
  auto& menu = Tamsel::UI::Scripts::CheatMenu::Instance();
  menu.WinLevel();
  menu.LoseLevel();
  EXPECT_EQ(wins + losses, 0) << "nothing to win or lose on the start screen";

  hub.StartLevel();
  Frames(1);
  engine::GameObject& area = Object("CheatMenuTap");
  for (int i = 0; i < 5; ++i) TapOn(area);
  Frames(1);
  engine::GameObject& window = Object("CheatMenuWindow");
  ASSERT_TRUE(window.ActiveSelf());
  // Searches the window afresh on each call. An unknown label records a failure and returns the
  // window itself, because a reference must refer to something and the test carries on from there.
  auto button = [&](const std::string& label) -> engine::GameObject& {
    for (engine::Button* b : window.GetComponentsInChildren<engine::Button>())
      if (LabelOf(b->gameObject()) == label) return b->gameObject();
    ADD_FAILURE() << "no button " << label;
    return window;
  };
  TapOn(button("WIN LEVEL"));
  ASSERT_EQ(wins, 1);
  engine::GameObject& win = Object("WinScreen");
  // Taken after the win and compared again after the extra taps, so the step made by the real win
  // does not count as a skipped level.
  const int32_t levelNumber = LevelInfoContainer::LevelNumber();
  EXPECT_EQ(LabelOf(*Below(win, "Reward")), "+10");

  // On the open win screen: neither cheat does anything.
  TapOn(button("WIN LEVEL"));
  TapOn(button("LOSE LEVEL"));
  // Half a second of frames, so that an effect that comes late would also be seen by the checks
  // below.
  Frames(30);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(losses, 0);
  EXPECT_EQ(LabelOf(*Below(win, "Reward")), "+10") << "the reward is not paid twice";
  EXPECT_EQ(LevelInfoContainer::LevelNumber(), levelNumber) << "no level is skipped";
  ASSERT_TRUE(kits::analytics::AnalyticsClient::Instance().SendEventsBuffer());
  // A second win or loss that got through would have left another level_finish event beside the
  // first.
  EXPECT_EQ(testsupport::StoredEventsNamed(saveDir / "analytics.db", "level_finish").size(), 1u);
}

TEST_F(RewardsSceneTest, TheCheatLeaderboardsOpenAboveTheMenuMarkThePlayerAndClose) {
  Communicator::Instance().StartLevel();
  Frames(1);
  engine::GameObject& area = Object("CheatMenuTap");
  for (int i = 0; i < 5; ++i) TapOn(area);
  Frames(1);
  engine::GameObject& window = Object("CheatMenuWindow");
  ASSERT_TRUE(window.ActiveSelf());
  auto& menu = Tamsel::UI::Scripts::CheatMenu::Instance();
  auto* board = engine::FindObjectOfType<Tamsel::UI::Scripts::LeaderBoard>(true);
  ASSERT_NE(board, nullptr);
  // Counts rows that are active together with their parents, so a row under a hidden panel does
  // not count. Empty entries are skipped.
  auto rowsShown = [&] {
    int n = 0;
    for (const auto& row : board->Items()) n += row && row->gameObject().ActiveInHierarchy() ? 1 : 0;
    return n;
  };
  // Gives the object's place in the draw order, where a higher number is drawn later and so on
  // top. An object that is not drawn gives -1; since the window's own place must be at least 0, a
  // missing row fails the comparison below.
  auto drawnAt = [](const engine::GameObject& object) {
    int at = -1;
    for (const engine::UiDrawItem& item : engine::UiSystem::Get().BuildDrawList())
      if (const engine::Graphic* g = item.graphic.Get(); g != nullptr && &g->gameObject() == &object) at = item.order;
    return at;
  };

  // The board is opened and closed twice, once by each way of closing, so the second pass also
  // shows that it opens again after its own close control was used.
  for (const char* how : {"its close control", "the menu"}) {
    SCOPED_TRACE(how);
    menu.ToggleLeaderBoard();
    Frames(90);
    ASSERT_EQ(rowsShown(), 8);
    const int windowAt = drawnAt(window);
    ASSERT_GE(windowAt, 0);
    for (const auto& row : board->Items()) EXPECT_GT(drawnAt(row->gameObject()), windowAt) << "drawn over the menu";

    // One row, the local player's, in a background of its own.
    std::map<std::string, int> tints;
    std::string playerTint;
    for (const auto& row : board->Items()) {
      const engine::Vec4 c = row->GetComponent<engine::Image>()->Color();
      // Rows are grouped by red, green and blue; alpha is left out, so a difference in
      // transparency alone does not make a new group.
      const std::string key = std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
      ++tints[key];
      if (LabelOf(*Below(row->gameObject(), "Name")) == "Elias") playerTint = key;  // the sample player
    }
    // With eight rows, two tints and one row in the player's tint, the other seven must share a
    // single tint.
    ASSERT_EQ(tints.size(), 2u) << "the player's row stands out";
    // If no row carries the player's name, the key stays empty, the map gives 0 for it and the
    // check fails.
    EXPECT_EQ(tints[playerTint], 1);

    if (std::string(how) == "its close control")
      TapOn(*Below(board->gameObject(), "Close"));
    else
      menu.ToggleLeaderBoard();
    // 150 frames are 2.5 s, which gives the rows time to leave before they are counted.
    Frames(150);
    EXPECT_EQ(rowsShown(), 0) << "the rows slid out and went";
    EXPECT_FALSE(board->gameObject().ActiveSelf()) << "and the panel with its close control";
    EXPECT_TRUE(window.ActiveSelf()) << "the menu stays";
  }
}

// --- Ad settings ----------------------------------------------------------------------------

class AdSettingsTest : public testsupport::RuntimeTest {
 protected:
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. Each call overwrites the file of the one before.
  std::filesystem::path Write(const std::string& text) {
    const auto file = saveDir / "ads.json";
    std::ofstream(file) << text;
    return file;
  }
  // Returns the shipped settings as raw text. The tests below change one piece of it at a time, so
  // any refusal comes from that piece.
  static std::string Authored() {
    std::ifstream in(engine::Data::PathOf("ads.json"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(AdSettingsTest, TheAuthoredFileReadsAndTheEnvironmentWins) {
  // The look-up answers null for any name, so variables set on the machine running the test cannot
  // change the result.
  auto plain = content::LoadAdSettings(engine::Data::PathOf("ads.json"), [](const char*) -> const char* { return nullptr; });
  ASSERT_TRUE(plain) << plain.ErrorMessage();
  EXPECT_FALSE(plain.Value().sdkKey.empty());
  EXPECT_TRUE(plain.Value().rewarded.enabled);
  EXPECT_GT(plain.Value().standIn.watchSeconds, 0.0);

  // The last entry is set but empty, which is a different case from a name that is absent and
  // answered with null.
  const std::map<std::string, std::string> env = {{"BRIDGEFALL_ADS_SDK_KEY", "from-env"},
                                                  {"BRIDGEFALL_ADS_REWARDED_ID_ANDROID", "rewarded-env"},
                                                  {"BRIDGEFALL_ADS_BANNER_ID_IOS", ""}};
  // The returned pointer belongs to a string in the map, which outlives the call.
  auto overridden = content::LoadAdSettings(engine::Data::PathOf("ads.json"), [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  ASSERT_TRUE(overridden);
  EXPECT_EQ(overridden.Value().sdkKey, "from-env");
  EXPECT_EQ(overridden.Value().rewarded.androidId, "rewarded-env");
  EXPECT_EQ(overridden.Value().banner.iOSId, plain.Value().banner.iOSId) << "an empty variable changes nothing";
}

TEST_F(AdSettingsTest, TheEnvironmentScriptsTheStandInNetwork) {
  struct Case {
    const char* consent;
    const char* outcome;
    bool ok;
    kits::ads::ConsentDialogState state;
    double fillRate;
    bool watchToEnd, click, failDisplay;
  };
  using State = kits::ads::ConsentDialogState;
  // Rows with empty cells show the values the file itself gives: Unknown, a fill rate of 1.0 and a
  // full view. Each outcome word moves one of these, for example noFill takes the rate to 0.0. In
  // the rows that must be refused the later columns are not looked at.
  const Case cases[] = {
      {"", "", true, State::Unknown, 1.0, true, false, false},
      {"applies", "watched", true, State::Applies, 1.0, true, false, false},
      {"doesNotApply", "closedEarly", true, State::DoesNotApply, 1.0, false, false, false},
      {"", "click", true, State::Unknown, 1.0, true, true, false},
      {"", "failDisplay", true, State::Unknown, 1.0, true, false, true},
      {"", "noFill", true, State::Unknown, 0.0, true, false, false},
      {"", "sometimes", false, State::Unknown, 1.0, true, false, false},
      {"maybe", "", false, State::Unknown, 1.0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.consent) + "/" + c.outcome);
    const std::map<std::string, std::string> env = {{"BRIDGEFALL_ADS_CONSENT_STATE", c.consent},
                                                    {"BRIDGEFALL_ADS_OUTCOME", c.outcome}};
    auto loaded = content::LoadAdSettings(engine::Data::PathOf("ads.json"), [&](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
    ASSERT_EQ(static_cast<bool>(loaded), c.ok);
    if (!c.ok) {
      // A search from the end limited to position 0 finds the name only at the very start of the
      // message. For "maybe" as consent, the message must begin with the consent variable, not the
      // outcome one.
      EXPECT_EQ(loaded.ErrorMessage().rfind(*c.consent != '\0' ? "BRIDGEFALL_ADS_CONSENT_STATE" : "BRIDGEFALL_ADS_OUTCOME", 0), 0u)
          << loaded.ErrorMessage();
      continue;
    }
    const kits::ads::SdkBehaviour& b = loaded.Value().standIn;
    EXPECT_EQ(b.consentDialogState, c.state);
    EXPECT_EQ(b.fillRate, c.fillRate);
    EXPECT_EQ(b.watchToEnd, c.watchToEnd);
    EXPECT_EQ(b.clickAd, c.click);
    EXPECT_EQ(b.failDisplay, c.failDisplay);
    EXPECT_TRUE(loaded.Value().checkConsentFlow) << "the shipped settings ask for consent";
  }
}

TEST_F(AdSettingsTest, ABadFileNamesItsLineAndNeverItsValues) {
  const std::string authored = Authored();
  struct Case {
    const char* name;
    std::string from, to;
    const char* says;
  };
  const Case cases[] = {
      {"MissingField", "\"watchSeconds\": 3.0,", "", "\"watchSeconds\""},
      {"WrongType", "\"sdkKey\": \"stand-in-sdk-key\"", "\"sdkKey\": 12", "string"},
      {"BadConsentState", "\"unknown\"", "\"maybe\"", "\"consentDialogState\" must be"},
      {"FillRateAboveOne", "\"fillRate\": 1.0", "\"fillRate\": 2.5", "fillRate"},
      {"NotJson", "\"platforms\"", "platforms", ":5: delayInitialization: not valid JSON"},
      {"KeyLeftOpen", "\"sdkKey\": \"stand-in-sdk-key\"", "\"sdkKey\": \"stand-in-sdk-key", ":2: sdkKey: not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = authored;
    const size_t at = text.find(c.from);
    // If the shipped file is reworded and the piece is no longer there, the test stops here, since
    // replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    const auto file = Write(text);
    auto result = content::LoadAdSettings(file, [](const char*) -> const char* { return nullptr; });
    ASSERT_FALSE(result);
    const std::string& message = result.ErrorMessage();
    EXPECT_EQ(message.rfind(file.string() + ":", 0), 0u) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // Matters most where the key itself is the broken text: the message has to place the fault
    // without quoting it.
    EXPECT_EQ(message.find("stand-in-sdk-key"), std::string::npos) << "no key in the message";
    EXPECT_EQ(message.find("stand-in-rewarded"), std::string::npos) << "no id in the message";
  }
  auto missing = content::LoadAdSettings(saveDir / "none.json");
  EXPECT_FALSE(missing);
}

// Faults that crashed the game or were named without their key: each refused with the file, the
// line and the key, and never a value.
TEST_F(AdSettingsTest, HostileSettingsAreRefusedWithFileLineAndKey) {
  const std::string authored = Authored();
  struct Case {
    const char* name;
    std::string from, to;
    // The line in the shipped file. No replacement adds or removes a line break, so the numbers
    // hold for the changed text, but moving lines in ads.json means updating them.
    int line;
    std::string field;
  };
  // 1e400 is more than a double can hold, while 1e12 is a valid number refused for its size.
  // Nested settings are named by their path, such as banner.iOSId.
  const Case cases[] = {
      {"number beyond a double", "\"initializeSeconds\": 0.5", "\"initializeSeconds\": 1e400", 11, "initializeSeconds"},
      {"a number for a flag", "\"rewarded\": { \"enabled\": true", "\"rewarded\": { \"enabled\": 1", 7, "rewarded.enabled"},
      {"a number for an id", "\"iOSId\": \"stand-in-banner-ios\"", "\"iOSId\": 7", 8, "banner.iOSId"},
      {"a text for a number", "\"fillRate\": 1.0", "\"fillRate\": \"full\"", 12, "standIn.fillRate"},
      {"a wait of years", "\"loadSeconds\": 0.5", "\"loadSeconds\": 1e12", 13, "standIn.loadSeconds"},
      {"negative wait", "\"watchSeconds\": 3.0", "\"watchSeconds\": -3", 14, "standIn.watchSeconds"},
      {"a flag for a platform", "\"android\": true", "\"android\": \"yes\"", 5, "platforms.android"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = authored;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    const auto file = Write(text);
    auto result = content::LoadAdSettings(file, [](const char*) -> const char* { return nullptr; });
    ASSERT_FALSE(result);
    // The whole start of the message is fixed. The fill rate case, for example, must begin with
    // the file's path and then ":12: standIn.fillRate: ".
    const std::string where = file.string() + ":" + std::to_string(c.line) + ": " + c.field + ": ";
    EXPECT_EQ(result.ErrorMessage().rfind(where, 0), 0u) << result.ErrorMessage();
    // The keys and ids in the shipped file that these cases touch share this beginning, so one
    // search covers them.
    EXPECT_EQ(result.ErrorMessage().find("stand-in-"), std::string::npos) << "no key or id in the message";
  }
  // Over its cap it is not read at all.
  const auto big = Write(authored + std::string(engine::Data::kMaxRecordBytes, ' '));
  auto result = content::LoadAdSettings(big, [](const char*) -> const char* { return nullptr; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.ErrorMessage().rfind(big.string() + ":0: file: ", 0), 0u) << result.ErrorMessage();
}

TEST_F(AdSettingsTest, TheGameStopsOnAdSettingsItCannotRead) {
  std::filesystem::create_directories(saveDir / "data");
  // The whole data folder is copied so that the broken ads.json is the one difference from the
  // shipped data.
  std::filesystem::copy(engine::Data::Root(), saveDir / "data", std::filesystem::copy_options::recursive);
  std::ofstream(saveDir / "data" / "ads.json") << "{ \"sdkKey\": ";
  options.dataDir = saveDir / "data";
  // The new data folder is set before the restart, so the runtime comes up with it. The log is
  // captured before the scene loads, because that is when the error is written.
  Restart();
  testsupport::LogCapture log;
  content::RegisterScenes(Rt());
  Rt().LoadSceneNow(content::kGameScene);
  // Three things must hold together: the game asks to quit, the file is named once in the log, and
  // no ad manager has been built, not even an inactive one.
  EXPECT_TRUE(Rt().QuitRequested());
  EXPECT_EQ(log.Count("ads.json:"), 1);
  EXPECT_EQ(engine::FindObjectOfType<Tamsel::Scripts::Ads::AdManager>(true), nullptr);
}

}  // namespace
