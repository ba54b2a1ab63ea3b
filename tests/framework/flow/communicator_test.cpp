// The game event hub: who runs first on a win, a loss and a restart, the rebuilds, the first
// frame, and the win payment.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "flow_fixture.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "kits/haptics/haptics.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;
using Tamsel::UI::Scripts::CoinsBehaviour::MoneyType;

// These tests drive the event hub through its public calls and check who runs when. Subscribed
// handlers and the fixture's recording loader append to one shared log, so comparing a single
// vector fixes the order across different events and builds. A case creates the hub, subscribes
// its handlers, then runs a frame, because the first frame builds the level. Cases that look at a
// later step clear the log after that frame, so that only the step in question remains. Fake
// screens and a fake wallet stand in the scene where a case needs them.
class CommunicatorTest : public flowtest::FlowTest {
 protected:
  /// A handler that logs its label with the progress it sees: level number, level index,
  /// replays, and the level_finish events already in the store.
  std::function<void()> Probe(std::string label) {
    // The label is copied into the handler, which outlives this call. The counters are read when
    // the event fires, so a log line shows the progress as seen from that place in the order. F is
    // counted from the store itself: F=1 means the finish event was stored before the handler ran.
    return [this, label] {
      log.push_back(label + " LN=" + std::to_string(LevelInfoContainer::LevelNumber()) +
                    " CL=" + std::to_string(LevelInfoContainer::CurrentLevel()) +
                    " R=" + std::to_string(LevelInfoContainer::ReplaysForWatchingAds()) +
                    " F=" + std::to_string(Events("level_finish").size()));
    };
  }
  // Only the addresses matter: each subscription gets its own element as its key, and the values
  // are not read.
  int keys[8] = {};
};

// One way to end a level: the event that belongs to it, the calls that end and rebuild, and the
// complete log they must leave. The event is a plain function pointer, which works because the
// lambdas in the table capture nothing.
struct EndCase {
  const char* name;
  engine::Event<>& (*event)(Communicator&);
  std::function<void(Communicator&)> end;
  std::vector<std::string> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EndCase.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class HubOrderTest : public CommunicatorTest, public ::testing::WithParamInterface<EndCase> {};

// Level 0 played after two replays for ads; each row ends it one way and rebuilds.
const EndCase kEnds[] = {
    {"Win", [](Communicator& h) -> engine::Event<>& { return h.OnWin; },
     [](Communicator& h) {
       // A win advances the record before the first handler: the level went in as number 1, index
       // 0 with two replays, yet end1 already sees LN=2 CL=1 R=0. NextLevel then builds the new
       // index 1.
       h.Win();
       h.NextLevel();
     },
     {"end1 LN=2 CL=1 R=0 F=1", "end2 LN=2 CL=1 R=0 F=1", "rest1 LN=2 CL=1 R=0 F=1", "rest2 LN=2 CL=1 R=0 F=1",
      "build 1", "load LN=2 CL=1 R=0 F=1"}},
    {"Lose", [](Communicator& h) -> engine::Event<>& { return h.OnLoose; },
     [](Communicator& h) {
       // A loss leaves number, index and the two replays as they were, so StartAgain builds index
       // 0 again. The restart row below differs in R=0 and in needing no second call for its
       // build.
       h.Lose();
       h.StartAgain();
     },
     {"end1 LN=1 CL=0 R=2 F=1", "end2 LN=1 CL=0 R=2 F=1", "rest1 LN=1 CL=0 R=2 F=1", "rest2 LN=1 CL=0 R=2 F=1",
      "build 0", "load LN=1 CL=0 R=2 F=1"}},
    {"Restart", [](Communicator& h) -> engine::Event<>& { return h.OnRestart; },
     [](Communicator& h) { h.Restart(); },
     {"end1 LN=1 CL=0 R=0 F=1", "end2 LN=1 CL=0 R=0 F=1", "rest1 LN=1 CL=0 R=0 F=1", "rest2 LN=1 CL=0 R=0 F=1",
      "build 0", "load LN=1 CL=0 R=0 F=1"}},
};

TEST_P(HubOrderTest, ProgressFirstThenEveryGameEndHandlerThenTheRestThenTheRebuild) {
  const EndCase& c = GetParam();
  Communicator& hub = MakeHub();
  // Subscribed after the hub was created, like every other component of the scene.
  hub.OnGameEnd.Subscribe(&keys[0], Probe("end1"));
  // The two events are subscribed alternately. The order end1, end2, rest1, rest2 can therefore
  // come only from OnGameEnd running through all its handlers first, not from the order of
  // subscription.
  c.event(hub).Subscribe(&keys[1], Probe("rest1"));
  hub.OnGameEnd.Subscribe(&keys[2], Probe("end2"));
  c.event(hub).Subscribe(&keys[3], Probe("rest2"));
  hub.OnLevelPrefabLoad.Subscribe(&keys[4], Probe("load"));
  Frames(1);
  hub.StartLevel();
  // Two replays make R differ from its default, so the rows can tell a kept count from a cleared
  // one.
  hub.ReplayForWatchingAds();
  hub.ReplayForWatchingAds();
  // Drops the build and load lines of the first frame, which would otherwise precede the expected
  // ones.
  log.clear();

  c.end(hub);
  EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, HubOrderTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommunicatorTest, BeforeItsFirstFrameTheHubBuildsTheLevelAtTheRecordsIndex) {
  // Index and level number are set apart (3 and 9) so that using one in place of the other shows
  // up in the log.
  engine::Prefs::Current().SetInt("CurrentLevel", 3);
  engine::Prefs::Current().SetInt("LevelNumber", 9);
  Communicator& hub = MakeHub();
  hub.OnLevelPrefabLoad.Subscribe(&keys[0], Probe("load"));
  EXPECT_TRUE(log.empty()) << "nothing is built when the hub is created";
  EXPECT_EQ(&Communicator::Instance(), &hub);

  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"build 3", "load LN=9 CL=3 R=0 F=0"}));
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 9);
  // Further frames must not build again; the count stays at the one build of the first frame.
  Frames(5);
  EXPECT_EQ(loader->builds, 1);
}

TEST_F(CommunicatorTest, ALostLevelIsRebuiltUnchangedAndWaitsForATap) {
  Communicator& hub = MakeHub();
  int starts = 0, loads = 0;
  hub.OnGameStart.Subscribe(&keys[0], [&] { ++starts; });
  hub.OnLevelPrefabLoad.Subscribe(&keys[1], [&] { ++loads; });
  Frames(1);
  hub.StartLevel();
  // The first load and the tap above have been counted by now, so both counters start again from
  // zero before the loss.
  starts = loads = 0;
  log.clear();

  hub.Lose();
  hub.StartAgain();
  // The extra frames would reveal a start that is merely delayed: starts has to remain 0 until
  // StartLevel is called.
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"build 0"}));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(starts, 0);
}

TEST_F(CommunicatorTest, ReplayForWatchingAdsOnlyCountsTheReplay) {
  Communicator& hub = MakeHub();
  Frames(1);
  int ends = 0;
  hub.OnGameEnd.Subscribe(&keys[0], [&] { ++ends; });
  log.clear();
  hub.ReplayForWatchingAds();
  EXPECT_EQ(LevelInfoContainer::ReplaysForWatchingAds(), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ends, 0);
}

// Stand-ins for the screen manager and the wallet of the UI layer.
class FakeScreens final : public engine::Component, public Tamsel::Scripts::IScreenManager {
 public:
  // Kept so that the test can call the rule itself after the hub has handed it over.
  std::function<bool()> rule;
  int initialized = 0;
  void Initialize(std::function<bool()> shouldShowWinLoseReward) override {
    rule = std::move(shouldShowWinLoseReward);
    ++initialized;
  }
};
class FakeWallet final : public engine::Component, public Tamsel::Scripts::IWallet {
 public:
  // Add uses this pointer without a check, so a test sets it before the first win.
  std::vector<std::string>* log = nullptr;
  void Add(MoneyType type, int32_t amount, bool showAnimation) override {
    log->push_back("add " + std::string(type == MoneyType::Virtual ? "virtual " : "real ") + std::to_string(amount) +
                   (showAnimation ? " animated" : " at once"));
  }
};

TEST_F(CommunicatorTest, TheScreenManagerGetsARewardRuleThatNeverChoosesTheAdScreens) {
  Communicator& hub = MakeHub();
  auto& screens = Make("UI").AddComponent<FakeScreens>();
  bool initializedBeforeLoad = false;
  // The flag is taken inside the load handler, which proves the order; checking after the frames
  // would show only that both things happened.
  hub.OnLevelPrefabLoad.Subscribe(&keys[0], [&] { initializedBeforeLoad = screens.initialized == 1; });
  Frames(2);
  EXPECT_EQ(screens.initialized, 1);
  EXPECT_TRUE(initializedBeforeLoad);
  // Stops the test here if no rule arrived, since calling an empty std::function throws.
  ASSERT_TRUE(screens.rule);
  EXPECT_FALSE(screens.rule());
}

TEST_F(CommunicatorTest, AWinPaysTenPendingCoinsAndPulsesSuccessBeforeAnyWinHandler) {
  Communicator& hub = MakeHub();
  auto& wallet = Make("Money").AddComponent<FakeWallet>();
  wallet.log = &log;
  auto& haptics = kits::haptics::Haptics::Get();
  // Joins the whole pulse history, not just the latest pulse, with a space before each name. This
  // is why the loss line reads "Success Failure" and the restart line, which adds no pulse, reads
  // the same.
  auto pulses = [&haptics] {
    std::string text;
    for (kits::haptics::HapticType type : haptics.PulseTypes()) text += " " + std::string(kits::haptics::HapticTypeName(type));
    return text;
  };
  hub.OnWin.Subscribe(&keys[0], [&] { log.push_back("win, pulses:" + pulses()); });
  hub.OnLoose.Subscribe(&keys[1], [&] { log.push_back("loss, pulses:" + pulses()); });
  hub.OnRestart.Subscribe(&keys[2], [&] { log.push_back("restart, pulses:" + pulses()); });
  Frames(1);
  hub.StartLevel();
  log.clear();

  hub.Win();
  hub.NextLevel();
  hub.StartLevel();
  hub.Lose();
  hub.StartAgain();
  hub.Restart();
  // The payment stands before the win line, and the pulse is already in that line, so both came
  // before the handler. No second "add" appears, so the loss and the restart pay nothing. All
  // three builds are of index 1, reached by the one win.
  EXPECT_EQ(log, (std::vector<std::string>{"add virtual 10 at once", "win, pulses: Success", "build 1",
                                           "loss, pulses: Success Failure", "build 1",
                                           "restart, pulses: Success Failure", "build 1"}));
}

TEST_F(CommunicatorTest, AWinWithoutAWalletInTheSceneStillEndsTheLevel) {
  Communicator& hub = MakeHub();
  int wins = 0;
  hub.OnWin.Subscribe(&keys[0], [&] { ++wins; });
  Frames(1);
  // With no wallet in the scene the payment has nowhere to go, but the handler must still run and
  // the number still rise from 1 to 2.
  hub.Win();
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(LevelInfoContainer::LevelNumber(), 2);
}

}  // namespace
