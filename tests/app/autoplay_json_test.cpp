// Two short levels of headless autoplay with --json, checked line by line against what the run
// saved (prefs.json and analytics.db, the levels' times included), and the same run twice giving
// the same lines but for the wall time.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_run.h"
#include "run_check.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

// Plays the same two levels twice, each time into an empty save folder, and checks the printed
// objects, first alone and then against the saved files through CheckRunAgainstSaves. KeysOf
// reduces an object to its list of keys, so one comparison catches both a missing and an extra
// field. The JSON library keeps keys sorted, so the expected lists must be in alphabetical order
// too.
std::vector<std::string> KeysOf(const nlohmann::json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(AutoplayJson, TwoLevelsAgreeWithTheSavesAndRepeat) {
  const fs::path dir = testsupport::MakeTempDir("bf-json");
  std::vector<std::string> outputs;
  // A folder of its own for each run: progress saved by the first would otherwise make the second
  // start at a later level.
  for (const char* name : {"first", "second"}) {
    const fs::path save = dir / name;
    const auto run = testsupport::RunGame(
        {"--headless", "--autoplay", "--json", "--levels", "2", "--save-dir", save.string()}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const testsupport::RunOutput output = testsupport::ParseRunOutput(run.out);
    EXPECT_TRUE(output.problems.empty()) << "standard output holds only JSON objects:\n" << run.out;
    ASSERT_EQ(output.levels.size(), 2u) << run.out;
    // Sorted key order aside, exactly these fields.
    std::vector<std::string> keys{"ad",         "coins",         "current_level", "enemy_units",
                                  "game_seconds", "level_loop",  "level_name",    "level_number",
                                  "mined",      "result",        "units_bought"};
    for (const auto& level : output.levels) {
      EXPECT_EQ(KeysOf(level), keys) << level.dump();
      EXPECT_EQ(KeysOf(level.at("mined")), (std::vector<std::string>{"Iron", "Stone", "Wood"}));
      const std::string ad = level.at("ad");
      EXPECT_TRUE(ad == "none" || ad == "watched" || ad == "cancelled") << ad;
      EXPECT_GT(level.at("game_seconds").get<double>(), 5.0) << "a level takes some seconds";
      if (level.at("result") == "win") {
        EXPECT_GE(level.at("units_bought").get<int>(), 1);
        // A cancelled ad pays the same 10 coins as none at all; only a watched one gives 20.
        EXPECT_EQ(level.at("coins"), ad == "watched" ? 20 : 10) << "the x2 ad doubles the win's 10 coins";
      } else {
        EXPECT_EQ(ad, "none") << "only a win offers the ad";
      }
    }
    EXPECT_EQ(output.levels[0].at("level_number"), 1);
    EXPECT_EQ(output.levels[0].at("level_name"), "First Steps");
    // Counted from zero, unlike level_number: the first level has number 1 and index 0.
    EXPECT_EQ(output.levels[0].at("current_level"), 0);
    EXPECT_EQ(output.levels[0].at("level_loop"), 1);
    EXPECT_EQ(KeysOf(output.summary),
              (std::vector<std::string>{"frames", "game_seconds", "levels", "losses", "wall_seconds", "wins"}));
    for (const std::string& problem : testsupport::CheckRunAgainstSaves(output, save)) ADD_FAILURE() << problem;

    // The same lines next time, but for the wall time.
    nlohmann::json summary = output.summary;
    // Real elapsed time differs between runs. The level lines stay whole, so their game seconds
    // must match exactly.
    summary.erase("wall_seconds");
    std::string lines;
    for (const auto& level : output.levels) lines += level.dump() + "\n";
    outputs.push_back(lines + summary.dump());
  }
  // Compares the text of all level lines plus the trimmed summary.
  EXPECT_EQ(outputs[0], outputs[1]);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
