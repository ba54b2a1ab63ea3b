// What the level cycle stores in analytics.db, read back from the file, and a store that cannot
// be written.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "flow_fixture.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;
using testsupport::KeysOf;

using LevelAnalyticsTest = flowtest::FlowTest;

// The tests play levels through the hub and read the stored events back from the database file,
// checking their keys, values and sequence. StartLevel stores a level_start, while Win, Lose and
// Restart each store a level_finish. The elapsed time comes from a start time in the progress
// record, which a test can move to avoid waiting. The last test blocks the file's path and then
// frees it, to follow events that are kept until a send succeeds.
const std::vector<std::string> kStartKeys = {"level_number", "level_name", "level_count",
                                             "level_diff",   "level_loop", "level_type"};
// The six start keys in the same order, then four about the ending. The vectors are compared
// element by element, so a changed key order fails too.
const std::vector<std::string> kFinishKeys = {"level_number", "level_name", "level_count", "level_diff", "level_loop",
                                              "level_type",   "result",     "time",        "progress",   "continue"};

// Moves the recorded start into the past, so a long level needs no real waiting. It is used after
// StartLevel and before the level ends. The cast is required because fractional seconds do not
// convert implicitly to the clock's own duration.
void StartedSecondsAgo(double seconds) {
  LevelInfoContainer::SetStartLevelTime(std::chrono::system_clock::now() -
                                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                            std::chrono::duration<double>(seconds)));
}

TEST_F(LevelAnalyticsTest, AWonFirstLevelStoresItsStartAndFinish) {
  Communicator& hub = MakeHub();
  Frames(1);
  hub.StartLevel();
  // With 95.6 seconds truncation gives 95 and rounding would give 96. The fraction also leaves
  // about 0.4 seconds for the test to reach Win before the result would change.
  StartedSecondsAgo(95.6);
  hub.Win();

  const auto starts = Events("level_start");
  // A fatal check, because the next line indexes the first element.
  ASSERT_EQ(starts.size(), 1u);
  const auto& start = starts[0].params;
  EXPECT_EQ(KeysOf(start), kStartKeys);
  EXPECT_EQ(start, nlohmann::ordered_json::parse(
                       R"({"level_number":1,"level_name":"1_level","level_count":1,"level_diff":"easy",)"
                       R"("level_loop":1,"level_type":"normal"})"));
  // The type needs its own check, since the JSON library treats 1 and 1.0 as equal.
  EXPECT_TRUE(start["level_number"].is_number_integer());
  EXPECT_TRUE(start["level_name"].is_string());

  const auto finishes = Events("level_finish");
  ASSERT_EQ(finishes.size(), 1u);
  const auto& finish = finishes[0].params;
  EXPECT_EQ(KeysOf(finish), kFinishKeys);
  // The win has already moved the record on to number 2 when its handlers run, but the event still
  // has to carry 1.
  EXPECT_EQ(finish["level_number"], 1) << "the number of the level just won";
  EXPECT_EQ(finish["level_name"], "1_level");
  EXPECT_EQ(finish["result"], "win");
  EXPECT_TRUE(finish["time"].is_number_integer());
  EXPECT_EQ(finish["time"], 95) << "whole seconds, truncated";
  EXPECT_EQ(finish["progress"], 100);
  EXPECT_EQ(finish["continue"], 0);
  EXPECT_GT(finishes[0].seq, starts[0].seq);

  hub.NextLevel();
  hub.StartLevel();
  // Copied rather than bound by reference, because the vector returned by Events is gone at the
  // end of this statement.
  const auto next = Events("level_start").back().params;
  EXPECT_EQ(next["level_number"], 2);
  EXPECT_EQ(next["level_name"], "2_level");
  EXPECT_EQ(next["level_count"], 2);
}

TEST_F(LevelAnalyticsTest, ALossAndARestartReportNoProgress) {
  Communicator& hub = MakeHub();
  Frames(1);
  hub.StartLevel();
  hub.Lose();
  hub.StartAgain();
  // The second start of the same level raises the played count, so the restart below reports
  // level_count 2 while the loss before it reported 1.
  hub.StartLevel();
  hub.Restart();

  const auto finishes = Events("level_finish");
  ASSERT_EQ(finishes.size(), 2u);
  EXPECT_EQ(finishes[0].params["result"], "lose");
  EXPECT_EQ(finishes[0].params["progress"], 0);
  EXPECT_EQ(finishes[0].params["level_count"], 1);
  EXPECT_EQ(finishes[1].params["result"], "restart");
  EXPECT_EQ(finishes[1].params["progress"], 0);
  EXPECT_EQ(finishes[1].params["level_count"], 2);
  EXPECT_EQ(KeysOf(finishes[1].params), kFinishKeys);
}

TEST_F(LevelAnalyticsTest, AFinishBeforeAnyStartNamesTheIndexItselfAndTakesNoTime) {
  // Index 3 with number 4 separates the two sources: after a start the name would be index plus
  // one, "4_level", but with no start it is "3_level".
  engine::Prefs::Current().SetInt("CurrentLevel", 3);
  engine::Prefs::Current().SetInt("LevelNumber", 4);
  Communicator& hub = MakeHub();
  Frames(1);
  hub.Restart();

  const auto finishes = Events("level_finish");
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0].params["level_name"], "3_level") << "CurrentLevel, not CurrentLevel + 1";
  EXPECT_EQ(finishes[0].params["level_number"], 4);
  EXPECT_EQ(finishes[0].params["time"], 0);
  EXPECT_TRUE(Events("level_start").empty());
}

// A failing store is said once when it starts failing and once when it works again, not at
// every send.
TEST_F(LevelAnalyticsTest, AStoreThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
  // Puts a directory with something in it where the database file belongs, so the file cannot be
  // opened. This has to happen before the hub sends its first event.
  std::filesystem::create_directories(Db() / "in-the-way");
  testsupport::LogCapture capture;
  Communicator& hub = MakeHub();
  int losses = 0;
  hub.OnLoose.Subscribe(&losses, [&] { ++losses; });
  Frames(1);

  hub.StartLevel();
  // The first failing send is reported once; the loss is a second failure and must leave this
  // count unchanged.
  EXPECT_EQ(capture.Count("analytics: cannot send events"), 1);
  hub.Lose();
  EXPECT_EQ(capture.Count("analytics: cannot send events"), 1) << "a second failing send says nothing";
  EXPECT_EQ(capture.Count("AppMetrica send event error. "), 0) << "reporting itself did not fail";
  for (const auto& line : capture.Lines()) {
    if (line.find("cannot send events") != std::string::npos) {
      EXPECT_NE(line.find("analytics.db"), std::string::npos) << "the message follows: " << line;
    }
  }
  EXPECT_EQ(losses, 1);
  // The counter and the loss handler show that the game's own progress does not depend on the
  // store.
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), 1);
  hub.StartAgain();
  Frames(30);
  EXPECT_EQ(log.back(), "build 0");

  // The fault passes: the next send takes what was kept.
  std::filesystem::remove_all(Db());
  // This start is the first send after the path is free. It also delivers the two kept events, in
  // their old order, so the file ends up with three.
  hub.StartLevel();
  std::vector<std::string> names;
  for (const auto& e : testsupport::ReadAnalyticsDb(Db())) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"level_start", "level_finish", "level_start"}));
  EXPECT_EQ(capture.Count("analytics: sending works again"), 1);
  // Counts the wider prefix, so an additional analytics line of another wording would be noticed
  // as well.
  EXPECT_EQ(capture.Count("analytics:"), 2) << "one line as it failed, one as it recovered";
}

}  // namespace
