// The level progress record: defaults, the advance over the level list across passes, which
// index may be played, persistence across runs, replays, and the analytics switch.

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/prefs.h"
#include "flow_fixture.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "kits/analytics/analytics_client.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;

// These tests move the level counters through the hub and compare them with worked-out values.
// Many cases first write the stored counters, then make a hub, run the frame that builds the level
// and play by calling start and end. The four values are read together as one snapshot, so an
// unexpected change in a neighbour also fails. Other cases cover the stored file itself, replays,
// the number on screen, and play with analytics switched off.
struct Counters {
  int32_t currentLevel, levelNumber, playedLevelsCount, levelLoop;
  // Compares all four fields in order of declaration, which is what lets whole snapshots be used
  // in EXPECT_EQ.
  bool operator==(const Counters&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Counters& c) {
  return out << "{CurrentLevel " << c.currentLevel << ", LevelNumber " << c.levelNumber << ", played "
             << c.playedLevelsCount << ", loop " << c.levelLoop << "}";
}
// The values fill the struct by position, and all are int32_t. The order here must follow the
// declaration, as the compiler would not notice two swapped counters.
Counters Read() {
  return {LevelInfoContainer::CurrentLevel(), LevelInfoContainer::LevelNumber(),
          LevelInfoContainer::PlayedLevelsCount(), LevelInfoContainer::LevelLoop()};
}
// Writes only index and pass; level number and played count keep what they had. The record picks
// the values up even when a hub already exists, which the IsCorrectLevel cases rely on.
void Store(int32_t currentLevel, int32_t levelLoop) {
  engine::Prefs::Current().SetInt("CurrentLevel", currentLevel);
  engine::Prefs::Current().SetInt("LevelLoop", levelLoop);
}

using LevelProgressTest = flowtest::FlowTest;

TEST_F(LevelProgressTest, AFreshInstallStartsAtTheFirstLevel) {
  MakeHub();
  // Index, number, played count and pass: the index and played count begin at 0, the number and
  // pass at 1.
  EXPECT_EQ(Read(), (Counters{0, 1, 0, 1}));
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 1);
  EXPECT_EQ(LevelInfoContainer::ReplaysForWatchingAds(), 0);
  EXPECT_FALSE(LevelInfoContainer::StartLevelTime().has_value());
  EXPECT_EQ(LevelInfoContainer::GetComplexity(), "easy");
}

// One win: the index and pass before it, and those expected after it.
struct AdvanceCase {
  int32_t fromLevel, fromLoop;
  int32_t toLevel, toLoop;
};
void PrintTo(const AdvanceCase& c, std::ostream* out) {
  *out << "index " << c.fromLevel << " pass " << c.fromLoop << " -> index " << c.toLevel << " pass " << c.toLoop;
}

class AdvanceTest : public flowtest::FlowTest, public ::testing::WithParamInterface<AdvanceCase> {};

// Over [tutorial, tutorial, A, B, C].
TEST_P(AdvanceTest, AWinMovesToTheNextPlayableIndex) {
  const AdvanceCase& c = GetParam();
  Store(c.fromLevel, c.fromLoop);
  // The level number goes from 12 to 13 in each row, also when the index jumps back, because it
  // counts wins and not places in the list.
  engine::Prefs::Current().SetInt("LevelNumber", 12);
  Communicator& hub = MakeHub();
  Frames(1);
  hub.StartLevel();
  hub.Win();
  EXPECT_EQ(LevelInfoContainer::CurrentLevel(), c.toLevel);
  EXPECT_EQ(LevelInfoContainer::LevelLoop(), c.toLoop);
  EXPECT_EQ(LevelInfoContainer::LevelNumber(), 13);
}

// In the row {4, 1, 2, 2} index 4 is the last, so the win wraps to 0 and begins pass 2. Indexes 0
// and 1 are tutorials and refused in that pass, so the search settles on 2. The row {1, 1, 2, 1}
// stays within the first pass and wraps nothing.
INSTANTIATE_TEST_SUITE_P(FiveLevels, AdvanceTest,
                         ::testing::Values(AdvanceCase{0, 1, 1, 1}, AdvanceCase{1, 1, 2, 1}, AdvanceCase{3, 1, 4, 1},
                                           AdvanceCase{4, 1, 2, 2}, AdvanceCase{2, 2, 3, 2}, AdvanceCase{4, 2, 2, 3},
                                           AdvanceCase{4, 7, 2, 8}));

TEST_F(LevelProgressTest, ThePassesAfterTheFirstSkipTheTutorialLevels) {
  Communicator& hub = MakeHub();
  Frames(1);
  std::vector<std::pair<int32_t, int32_t>> visited;  // (index, loop) built after each win
  for (int win = 0; win < 10; ++win) {
    hub.StartLevel();
    hub.Win();
    hub.NextLevel();
    visited.emplace_back(LevelInfoContainer::CurrentLevel(), LevelInfoContainer::LevelLoop());
  }
  // Four wins lead from index 0 to 4, and the fifth begins pass 2 at index 2. From there a pass
  // has three levels, so the eighth win begins pass 3.
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 2},
                                                             {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}};
  EXPECT_EQ(visited, expected);
  // Ten wins take the number from 1 to 11, and ten starts make the played count 10.
  EXPECT_EQ(Read(), (Counters{4, 11, 10, 3}));
  EXPECT_EQ(log.back(), "build 4");
}

struct CorrectCase {
  int32_t loop;
  std::vector<bool> playable;  // by index 0..4
};
void PrintTo(const CorrectCase& c, std::ostream* out) { *out << "pass " << c.loop; }

class IsCorrectLevelTest : public flowtest::FlowTest, public ::testing::WithParamInterface<CorrectCase> {};

TEST_P(IsCorrectLevelTest, TutorialLevelsArePlayedOnlyInTheFirstPass) {
  const CorrectCase& c = GetParam();
  Communicator& hub = MakeHub();
  // No frame or win is needed: the hub judges whichever index and pass are stored at the moment of
  // the call.
  for (int32_t index = 0; index < 5; ++index) {
    Store(index, c.loop);
    EXPECT_EQ(hub.IsCorrectLevel(), c.playable[static_cast<size_t>(index)]) << "index " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, IsCorrectLevelTest,
                         ::testing::Values(CorrectCase{1, {true, true, true, true, true}},
                                           CorrectCase{2, {false, false, true, true, true}},
                                           CorrectCase{3, {false, false, true, true, true}}));

TEST_F(LevelProgressTest, TheLastTutorialLevelDecidesEvenWithGapsInTheList) {
  Communicator& hub = MakeHub({true, false, true, false});
  // Index 1 is no tutorial itself, but in pass 2 the part of the list up to the last tutorial is
  // closed as a whole. Index 3 is therefore the only one open.
  Store(1, 2);
  EXPECT_FALSE(hub.IsCorrectLevel()) << "index 1 lies before the last tutorial level (2)";
  Store(3, 2);
  EXPECT_TRUE(hub.IsCorrectLevel());
}

TEST_F(LevelProgressTest, AListWithNothingAfterItsTutorialsStopsTheSearchInsteadOfHanging) {
  testsupport::LogCapture capture;
  Communicator& hub = MakeHub({true, true});
  // From the last index the win wraps to 0 and raises the pass from 2 to 3. Both levels are
  // tutorials, so none can be accepted, and the search must give up after going round. It ends at
  // index 1 with the pass raised just once and one log line.
  Store(1, 2);
  Frames(1);
  hub.Win();
  EXPECT_EQ(LevelInfoContainer::CurrentLevel(), 1);
  EXPECT_EQ(LevelInfoContainer::LevelLoop(), 3);
  EXPECT_EQ(capture.Count("no level of the list may be played"), 1);
}

TEST_F(LevelProgressTest, TheCountersSurviveARestartOfTheGame) {
  {
    Communicator& hub = MakeHub();
    Frames(1);
    for (int win = 0; win < 5; ++win) {
      hub.StartLevel();
      hub.Win();
      hub.NextLevel();
    }
    hub.StartLevel();
    hub.Lose();
    Frames(1);
  }
  // Five wins take the index through 1, 2, 3 and 4 to 2 in pass 2, and the number to 6. The played
  // count is 6 because the lost level was started as well.
  const Counters before{2, 6, 6, 2};
  ASSERT_EQ(Read(), before);

  Restart();
  // Reads the file directly, so the check does not rest on the same code that wrote it.
  std::ifstream file(saveDir / "prefs.json");
  const auto stored = nlohmann::json::parse(file);
  EXPECT_EQ(stored["CurrentLevel"], 2);
  EXPECT_EQ(stored["LevelNumber"], 6);
  EXPECT_EQ(stored["playedLevelsCount"], 6);
  EXPECT_EQ(stored["LevelLoop"], 2);

  log.clear();
  // The new run gets a hub and loader of its own; the references from the first run are not used
  // again.
  MakeHub();
  Frames(1);
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 6);
  EXPECT_EQ(LevelInfoContainer::ReplaysForWatchingAds(), 0) << "replays belong to one run";
  EXPECT_EQ(log, (std::vector<std::string>{"build 2"}));
}

// Counters at the top of their range stay there instead of wrapping to negative numbers.
TEST_F(LevelProgressTest, CountersAtTheirLargestStayThere) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  engine::Prefs::Current().SetInt("LevelNumber", kMax);
  engine::Prefs::Current().SetInt("playedLevelsCount", kMax);
  engine::Prefs::Current().SetInt("LevelLoop", kMax);
  Communicator& hub = MakeHub();
  Frames(1);
  // Five wins from index 0 are the fewest that wrap the list, and without a wrap the pass counter
  // would not be asked to rise.
  for (int level = 0; level < 5; ++level) {  // round the list: a new pass
    hub.StartLevel();
    hub.Win();
    hub.NextLevel();
  }
  EXPECT_EQ(LevelInfoContainer::LevelNumber(), kMax);
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), kMax);
  EXPECT_EQ(LevelInfoContainer::LevelLoop(), kMax);
}

// Stored counters of the wrong type or out of range: each reads as its default, with a warning
// naming it; the good ones are kept.
TEST_F(LevelProgressTest, BadStoredCountersFallBackToTheirDefaultsOneByOne) {
  // The runtime is taken down before its file is replaced, and the new one below reads the
  // replaced file.
  runtime.reset();
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the next runtime starts.
  std::ofstream(saveDir / "prefs.json")
      << R"({"CurrentLevel": 3, "LevelNumber": "13", "playedLevelsCount": -5, "LevelLoop": 0, "money": 40})";
  // Capturing begins before the runtime exists, so that warnings given while loading are counted
  // too.
  testsupport::LogCapture capture;
  runtime = std::make_unique<engine::Runtime>(options);
  EXPECT_EQ(LevelInfoContainer::CurrentLevel(), 3);
  // The string "13" is not converted and gives the default 1. Likewise -5 gives 0 for the played
  // count, and a pass of 0 gives 1.
  EXPECT_EQ(LevelInfoContainer::LevelNumber(), 1);
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), 0);
  EXPECT_EQ(LevelInfoContainer::LevelLoop(), 1);
  EXPECT_EQ(engine::Prefs::Current().GetInt("money", 0), 40);
  EXPECT_EQ(capture.Count("prefs: \"LevelNumber\""), 1);
  EXPECT_EQ(capture.Count("prefs: \"playedLevelsCount\""), 1);
  EXPECT_EQ(capture.Count("prefs: \"LevelLoop\""), 1);
  // Three in total, so neither the valid index nor the unrelated "money" entry caused a warning.
  EXPECT_EQ(capture.Count("prefs: "), 3);
}

TEST_F(LevelProgressTest, ALossChangesNoCounterAndTheNextStartCountsAgain) {
  Store(3, 2);
  engine::Prefs::Current().SetInt("LevelNumber", 8);
  Communicator& hub = MakeHub();
  Frames(1);
  hub.StartLevel();
  const Counters started = Read();
  // Only the start has changed anything: the played count went from 0 to 1. Index 3, number 8 and
  // pass 2 are as stored.
  EXPECT_EQ(started, (Counters{3, 8, 1, 2}));

  hub.Lose();
  EXPECT_EQ(Read(), started);
  hub.StartAgain();
  EXPECT_EQ(Read(), started);
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 8);
  hub.StartLevel();
  EXPECT_EQ(Read(), (Counters{3, 8, 2, 2}));
}

TEST_F(LevelProgressTest, TheWinningLevelKeepsItsNumberOnScreenUntilTheNextBuild) {
  Communicator& hub = MakeHub();
  Frames(1);
  int32_t shownDuringEnd = 0, numberDuringEnd = 0;
  // The address of a local serves as the subscriber key, and the handler writes its result into
  // that same variable.
  hub.OnGameEnd.Subscribe(&shownDuringEnd, [&] {
    shownDuringEnd = LevelInfoContainer::CurrentUILevel();
    numberDuringEnd = LevelInfoContainer::LevelNumber();
  });
  hub.StartLevel();
  hub.Win();
  // During the end handlers the record already says 2 while the screen value is still 1. The two
  // agree again only after NextLevel has built the level.
  EXPECT_EQ(shownDuringEnd, 1);
  EXPECT_EQ(numberDuringEnd, 2);
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 1);
  hub.NextLevel();
  EXPECT_EQ(LevelInfoContainer::CurrentUILevel(), 2);
}

TEST_F(LevelProgressTest, ReplaysAddUpOverLossesAndAWinOrARestartClearsThem) {
  Communicator& hub = MakeHub();
  Frames(1);
  hub.StartLevel();
  hub.ReplayForWatchingAds();
  hub.ReplayForWatchingAds();
  hub.Lose();
  hub.StartAgain();
  hub.StartLevel();
  hub.ReplayForWatchingAds();
  // The two replays before the loss and the one after it add up, as neither the loss nor the new
  // start clears them.
  EXPECT_EQ(LevelInfoContainer::ReplaysForWatchingAds(), 3);
  hub.Win();
  EXPECT_EQ(LevelInfoContainer::ReplaysForWatchingAds(), 0);

  const auto finishes = Events("level_finish");
  ASSERT_EQ(finishes.size(), 2u);
  EXPECT_EQ(finishes[0].params["continue"], 2) << "the loss";
  EXPECT_EQ(finishes[1].params["continue"], 3) << "the win";

  hub.NextLevel();
  hub.StartLevel();
  hub.ReplayForWatchingAds();
  hub.Restart();
  EXPECT_EQ(LevelInfoContainer::ReplaysForWatchingAds(), 0);
  // The event carries 1 although the counter reads 0 by now, so the restart must report before it
  // clears.
  EXPECT_EQ(Events("level_finish").back().params["continue"], 1) << "reported before the restart clears it";
}

TEST_F(LevelProgressTest, WithAnalyticsOffTheCountersMoveAlikeAndNothingIsSent) {
  std::vector<Counters> with, without;
  // Plays the same six rounds for either setting: win, loss with one replay, restart, and these
  // three again. It takes a snapshot after each round.
  auto play = [this](bool analytics, std::vector<Counters>& out) {
    Communicator& hub = MakeHub(flowtest::kFiveLevels, analytics);
    Frames(1);
    for (int round = 0; round < 6; ++round) {
      hub.StartLevel();
      if (round % 3 == 1) {
        hub.ReplayForWatchingAds();
        hub.Lose();
        hub.StartAgain();
      } else if (round % 3 == 2) {
        hub.Restart();
      } else {
        hub.Win();
        hub.NextLevel();
      }
      out.push_back(Read());
      // Folds the replay count into the snapshot, since Counters has no field for it. One replay
      // left after a loss adds 1000, far above the six starts played here, so the two cannot be
      // confused.
      out.back().playedLevelsCount += 1000 * LevelInfoContainer::ReplaysForWatchingAds();
    }
  };
  play(true, with);
  // Six rounds, each with one start and one finish event.
  EXPECT_EQ(testsupport::ReadAnalyticsDb(Db()).size(), 12u);

  std::filesystem::remove(Db());
  // The second play must begin from the same default counters as the first, or the snapshots could
  // not be equal.
  engine::Prefs::Current().DeleteAll();
  Restart();
  play(false, without);
  EXPECT_EQ(with, without);
  EXPECT_FALSE(std::filesystem::exists(Db()));
  // An absent file alone could mean that events are waiting for a later send; an empty buffer
  // rules that out.
  EXPECT_EQ(kits::analytics::AnalyticsClient::Instance().BufferedCount(), 0u);
}

}  // namespace
