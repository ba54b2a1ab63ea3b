// The program's tools for level authors and bug reports: a recorded run played back to the same
// report lines and save files, a recording refused on changed data, every run recorded into the
// save folder with the last five kept, a level played alone without touching the player's save,
// and a data check that lists every planted fault.

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_run.h"
#include "run_check.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;
using testsupport::GameRun;
using testsupport::ReadText;
using testsupport::RunGame;

namespace {

// Runs the built game as a child process and judges it by its exit status, its printed text and
// the files it leaves behind. Each test starts from a new temporary folder with its own copy of
// the game data, so a fault planted with Replace reaches neither the source tree nor another test.
// Runs are compared through WithoutWallTime for standard output and Events for the analytics
// database. Data is altered only after the run that needs it intact, so a later refusal can be put
// down to that one change.
class Authoring : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempDir("bf-author");
    data = dir / "data";
    fs::copy(fs::path(BF_SOURCE_DIR) / "content" / "data", data, fs::copy_options::recursive);
  }
  void TearDown() override {
    // With an error code passed in, a failed removal is ignored instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Changes the first occurrence only. When `from` is absent the assertion fails the test but
  // returns from this helper alone, so the calling test runs on with the file unchanged.
  static void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    // The unnamed stream closes at the end of the statement, so the new text is on disk before the
    // next game run reads it.
    std::ofstream(file, std::ios::binary) << text;
  }
  /// The lines of standard output but the summary's wall time, which no two runs share.
  static std::string WithoutWallTime(const std::string& out) {
    std::string kept;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      // Exceptions are off: a line that is not JSON comes back as a discarded value and is kept
      // word for word below, while JSON is dumped again, which evens out spacing and key order.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object()) j.erase("wall_seconds");
      kept += (j.is_discarded() ? line : j.dump()) + "\n";
    }
    return kept;
  }
  static std::vector<std::string> Events(const fs::path& save) {
    std::vector<std::string> problems, rows;
    for (const auto& e : testsupport::ReadEvents(save / "analytics.db", problems))
      rows.push_back(e.time + " " + e.name + " " + e.params.dump());
    // Read problems become test failures here; otherwise two unreadable databases would both give
    // an empty list and compare as equal.
    for (const auto& p : problems) ADD_FAILURE() << p;
    return rows;
  }
  fs::path dir, data;
};

TEST_F(Authoring, TwoRecordedLevelsReplayToTheSameLinesAndSaves) {
  const fs::path recording = dir / "two-levels.jsonl";
  const GameRun played = RunGame({"--headless", "--autoplay", "--json", "--levels", "2", "--record",
                                  recording.string(), "--save-dir", (dir / "played").string()},
                                 dir);
  ASSERT_EQ(played.status, 0) << played.err;
  ASSERT_EQ(testsupport::ParseRunOutput(played.out).levels.size(), 2u) << played.out;

  // Neither --autoplay nor --levels is passed this time: the same two levels have to come out of
  // the recording.
  const GameRun replayed =
      RunGame({"--headless", "--json", "--replay", recording.string(), "--save-dir", (dir / "replayed").string()}, dir);
  ASSERT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(WithoutWallTime(replayed.out), WithoutWallTime(played.out));
  EXPECT_EQ(ReadText(dir / "replayed" / "prefs.json"), ReadText(dir / "played" / "prefs.json"));
  const auto events = Events(dir / "played");
  EXPECT_GE(events.size(), 4u) << "two starts and two finishes at least";
  // Each row includes the event's time, so the replay must reproduce the dates as well as names
  // and parameters.
  EXPECT_EQ(Events(dir / "replayed"), events);
}

TEST_F(Authoring, AReplayOnChangedDataIsRefusedNamingTheFile) {
  const fs::path recording = dir / "short.jsonl";
  const GameRun played = RunGame({"--headless", "--autoplay", "--frames", "30", "--data-dir", data.string(),
                                  "--record", recording.string(), "--save-dir", (dir / "played").string()},
                                 dir);
  ASSERT_EQ(played.status, 0) << played.err;
  // Done between recording and replay, so the recording describes the old value, 6, and the replay
  // finds 7.
  Replace(data / "Units" / "Archer.json", "\"Health\": 6", "\"Health\": 7");
  const fs::path save = dir / "replayed";
  const GameRun replayed = RunGame(
      {"--headless", "--replay", recording.string(), "--data-dir", data.string(), "--save-dir", save.string()}, dir);
  EXPECT_EQ(replayed.status, 2);
  EXPECT_EQ(replayed.err, "bridgefall: " + recording.string() +
                              " was recorded on other data: Units/Archer.json differs from the one recorded\n");
  // The refusal has to come before anything is saved.
  EXPECT_FALSE(fs::exists(save / "prefs.json"));
}

TEST_F(Authoring, EveryRunIsRecordedIntoTheSaveFolderAndTheLastFiveKept) {
  const fs::path save = dir / "save";
  // Six runs are one more than the folder keeps, and seeds 1 to 6 tell them apart.
  for (int run = 0; run < 6; ++run) {
    const GameRun r = RunGame({"--headless", "--frames", "3", "--seed", std::to_string(run + 1), "--save-dir",
                               save.string()},
                              dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(save / "replays")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 5u);
  // Directory iteration has no fixed order; sorting makes back() the last file by name.
  std::sort(kept.begin(), kept.end());
  // The oldest went: the first run's seed is in no kept header.
  for (const auto& file : kept) {
    // Only the first line is parsed, as the header is a JSON object of its own.
    const auto head = nlohmann::json::parse(ReadText(file).substr(0, ReadText(file).find('\n')));
    EXPECT_NE(head.at("seed"), 1) << file;
  }
  const GameRun replayed = RunGame({"--headless", "--replay", kept.back().string()}, dir);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
}

TEST_F(Authoring, ALevelAloneIsTheLevelEveryTimeAndLeavesThePlayersSaveAlone) {
  const fs::path level = dir / "trial.txt";
  fs::copy_file(data / "levels" / "03_meadow.txt", level);
  const fs::path home = dir / "xdg";
  // The child process inherits this variable, so a save written to the default place would show up
  // under `home`, which the test itself never creates.
  ASSERT_EQ(setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
  const GameRun run = RunGame({"--headless", "--autoplay", "--json", "--levels", "2", "--level", level.string()}, dir);
  // Cleared before the first assertion on the run, so that a failure there cannot leave it set for
  // later tests.
  unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto out = testsupport::ParseRunOutput(run.out);
  ASSERT_EQ(out.levels.size(), 2u) << run.out;
  for (const auto& l : out.levels) EXPECT_EQ(l.at("level_name"), "Meadow") << l.dump();
  EXPECT_FALSE(fs::exists(home)) << "the progress went to a scratch folder";

  // The first newline is the one replaced, which puts the bad line directly after the file's first
  // line.
  Replace(level, "\n", "\nnot a header line\n");
  const GameRun bad = RunGame({"--headless", "--level", level.string(), "--frames", "5"}, dir);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind(level.string() + ":", 0), 0u) << bad.err;
}

TEST_F(Authoring, TheDataCheckListsEveryPlantedFault) {
  // The untouched copy must pass first, so that the three lines counted later stem from the
  // planted faults.
  const GameRun good = RunGame({"--check-data", data.string()}, dir);
  EXPECT_EQ(good.status, 0) << good.out << good.err;

  Replace(data / "levels" / "02_two_trades.txt", "~", "?");
  Replace(data / "Units" / "Warrior.json", "\"Price\"", "\"Prize\"");
  Replace(data / "ads.json", "\"fillRate\": 1", "\"fillRate\": 7");
  const GameRun run = RunGame({"--check-data", data.string()}, dir);
  EXPECT_EQ(run.status, 2);
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Has to stop the test on a wrong count, since the checks below index three lines.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const char* files[] = {"02_two_trades.txt:", "Warrior.json:", "ads.json:"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(lines[i].rfind(data.string() + "/", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(files[i]), std::string::npos) << lines[i];
  }
  EXPECT_NE(lines[1].find("Price"), std::string::npos) << "the missing field is named: " << lines[1];
  EXPECT_NE(lines[2].find("fillRate"), std::string::npos) << lines[2];
  EXPECT_EQ(run.err, "bridgefall: 3 problems in " + data.string() + "\n");
}

}  // namespace
