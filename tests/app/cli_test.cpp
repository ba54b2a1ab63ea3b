// The game program as its users start it: bad options and refused data end with one line and
// exit status 2 and leave the save folder as it was; a headless run with no limit says it runs
// until interrupted and a SIGTERM ends it cleanly; the time scale.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app_run.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;
using testsupport::GameRun;
using testsupport::ReadText;
using testsupport::RunGame;

namespace {

// Starts the game the way a shell user would and checks exit status, both output streams and the
// save folder. Most tests go through RunGame, which waits for the program to end; the SIGTERM test
// spawns the process itself because it needs the process id while the game is still running. Every
// test works inside a temporary folder that is removed afterwards, and tests that loop over cases
// keep their saves apart or reset them, so no case sees another's progress.
class GameProgram : public ::testing::Test {
 protected:
  void SetUp() override { dir = testsupport::MakeTempDir("bf-app"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

struct BadCommandLine {
  std::vector<std::string> args;
  std::string names;  // what the line must name
};

TEST_F(GameProgram, BadOptionsEndWithOneShortLineAndStatusTwo) {
  // Covers text that is no number, values out of range, a missing value, an unknown option and
  // options that do not go together. 99999999999 is a well-formed number but lies above the
  // allowed 2147483647.
  const std::vector<BadCommandLine> cases = {
      {{"--frames", "abc"}, "--frames"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "99999999999"}, "--frames"},
      {{"--frames"}, "--frames"},
      {{"--levels", "two"}, "--levels"},
      {{"--max-game-seconds", "-5"}, "--max-game-seconds"},
      {{"--max-game-seconds", "inf"}, "--max-game-seconds"},
      {{"--time-scale", "0"}, "--time-scale"},
      {{"--time-scale", "9"}, "--time-scale"},
      {{"--time-scale", "nan"}, "--time-scale"},
      {{"--seed", "12z"}, "--seed"},
      {{"--seed", "-3"}, "--seed"},
      {{"--bogus"}, "--bogus"},
      {{"--window-size", "540"}, "--window-size"},
      {{"--window-size", "12x12"}, "--window-size"},
      {{"--window-size", "540x960x2"}, "--window-size"},
      {{"--headless", "--screenshot", "shot.png"}, "--screenshot"},
      {{"--headless", "--json", "--verbose"}, "--verbose"},
  };
  const fs::path save = dir / "save";
  for (const auto& c : cases) {
    // The save folder goes first so that the bad option ends the line: were it to follow, the lone
    // \"--frames\" would have \"--save-dir\" after it and no longer be a case of a missing value.
    std::vector<std::string> args = {"--save-dir", save.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const GameRun run = RunGame(args, dir);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    // The first newline must be the last character, which means exactly one line, and a finished
    // one.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line: " << run.err;
    EXPECT_LT(run.err.size(), 130u) << run.err;
    EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    // No case creates this folder, so one check serves them all: an earlier refusal that made it
    // would show as well.
    EXPECT_FALSE(fs::exists(save)) << "a refused command line made the save folder";
  }
  // What is allowed is named too.
  EXPECT_NE(RunGame({"--time-scale", "9", "--save-dir", save.string()}, dir).err.find("from 0.1 to 8"),
            std::string::npos);
  EXPECT_NE(RunGame({"--frames", "abc", "--save-dir", save.string()}, dir).err.find("from 0 to 2147483647"),
            std::string::npos);
}

struct BadData {
  std::string name;
  std::string mentions;  // the refusal names it
  // Receives a fresh copy of the data folder and may damage or delete it.
  std::function<void(const fs::path& data)> breakIt;
};

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST_F(GameProgram, TheHelpListsEveryControlAndTheDeveloperInputsOption) {
  const GameRun run = RunGame({"--help"}, dir);
  EXPECT_EQ(run.status, 0);
  for (const char* control : {"WASD", "gamepad left stick", "Space, Enter, gamepad A", "1, 2, 3, gamepad X, Y, B",
                              "Escape, gamepad Start", "five quick taps", "F3", "F11", "F12", "--dev", "--window-size",
                              "right mouse button", "F1 reloads"})
    EXPECT_NE(run.out.find(control), std::string::npos) << control;
}

TEST_F(GameProgram, RefusedDataEndsWithTheRefusalAndStatusTwoAndTouchesNoSave) {
  const fs::path source = fs::path(BF_SOURCE_DIR) / "content" / "data";
  const std::vector<BadData> cases = {
      {"a level list naming a missing level", "99_missing.txt",
       [](const fs::path& d) { std::ofstream(d / "levels/levels.txt", std::ios::app) << "99_missing.txt\n"; }},
      {"a level with an unknown cell", "01_first_steps.txt",
       [](const fs::path& d) {
         std::string text = ReadText(d / "levels/01_first_steps.txt");
         // Swaps one cell and keeps the row's length, so the unknown character is the only thing
         // wrong. If the pattern is ever gone from the level, replace throws on the npos position
         // and the case fails instead of running on good data.
         text.replace(text.find("~.W.~"), 5, "~.?.~");
         Write(d / "levels/01_first_steps.txt", text);
       }},
      {"a unit record with a bad health", "Archer.json",
       [](const fs::path& d) {
         std::string text = ReadText(d / "Units/Archer.json");
         // The 11 characters are the whole of the searched text, from the opening quote to the 6.
         text.replace(text.find("\"Health\": 6"), 11, "\"Health\": -6");
         Write(d / "Units/Archer.json", text);
       }},
      {"ad settings that are not JSON", "ads.json", [](const fs::path& d) { Write(d / "ads.json", "{ not json"); }},
      {"no data folder at all", "levels.txt", [](const fs::path& d) { fs::remove_all(d); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir / "data";
    const fs::path save = dir / "save";
    // Both folders are rebuilt for each case; the last one deletes the data folder, and an earlier
    // case's damage must not be what gets refused.
    fs::remove_all(data);
    fs::remove_all(save);
    fs::copy(source, data, fs::copy_options::recursive);
    c.breakIt(data);
    // A player's save from before: it must come out as it went in.
    fs::create_directories(save);
    Write(save / "prefs.json", "{\n  \"LevelNumber\": 4,\n  \"money\": 30\n}\n");
    // Deliberately no database, so that the byte comparison below shows whether the refused run
    // touched it.
    Write(save / "analytics.db", "not really a database, but left alone");
    const GameRun run =
        RunGame({"--headless", "--autoplay", "--frames", "60", "--data-dir", data.string(), "--save-dir", save.string()},
                dir);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    // file:line: ... with the file inside the data folder.
    EXPECT_EQ(run.err.rfind(data.string() + "/", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.mentions + ":"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(ReadText(save / "prefs.json"), "{\n  \"LevelNumber\": 4,\n  \"money\": 30\n}\n");
    EXPECT_EQ(ReadText(save / "analytics.db"), "not really a database, but left alone");
    // Not even the log may be opened before the data is accepted.
    EXPECT_FALSE(fs::exists(save / "bridgefall.log"));
  }
}

TEST_F(GameProgram, HeadlessWithoutALimitSaysSoAndEndsCleanlyOnSigterm) {
  const fs::path save = dir / "save";
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  const std::vector<std::string> args = {BF_GAME_BINARY, "--headless", "--autoplay", "--save-dir", save.string()};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay alive and unchanged until the
  // spawn. The list has to end with a null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Descriptors 1 and 2 are the child's standard output and error, sent to files that can be read
  // after it ends.
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, BF_GAME_BINARY, &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  // Until the first level has started: then there is a level start to save.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // ReadText gives an empty string while the log does not exist yet, so polling may begin at once.
  // After 60 seconds the signal is sent anyway, and the checks below report what is missing.
  while (ReadText(save / "bridgefall.log").find("started") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Tells a program that handled the signal and exited from one that the signal killed; only the
  // first has an exit status to read.
  ASSERT_TRUE(WIFEXITED(status)) << "killed, not ended: signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // The shell convention for a signal: 128 + 15 = 143.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const std::string error = ReadText(err);
  EXPECT_NE(error.find("running until interrupted"), std::string::npos) << error;
  // The notice must be the only line on standard error.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  const std::string log = ReadText(save / "bridgefall.log");
  EXPECT_NE(log.find("stopped by signal 15"), std::string::npos) << log;
  EXPECT_NE(log.find("levels finished"), std::string::npos) << "the summary was written at the end";
  // What the game saves was saved: the level start counted in prefs.json.
  const auto prefs = nlohmann::json::parse(ReadText(save / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object()) << ReadText(save / "prefs.json");
  EXPECT_GE(prefs.value("playedLevelsCount", 0), 1);
}

TEST_F(GameProgram, TheTimeScaleRunsGameTimeFasterPerFrame) {
  // At scale 1, 600 frames make 10 game seconds, or 1/60 second a frame. Scale 2 needs 300 frames
  // and scale 8 needs 75, as 75 * 8 / 60 = 10.
  for (const auto& [scale, frames] : {std::pair<const char*, int>{"1", 600}, {"2", 300}, {"8", 75}}) {
    SCOPED_TRACE(scale);
    const GameRun run = RunGame({"--headless", "--json", "--time-scale", scale, "--max-game-seconds", "10",
                                 "--save-dir", (dir / (std::string("save") + scale)).string()},
                                dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is parsed as one value, which works only because no level finishes and the
    // summary is the single line.
    const auto summary = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << run.out;
    // The run can overshoot by part of a frame. At scale 8 a frame is 8/60, about 0.13 seconds,
    // which still fits the tolerance.
    EXPECT_NEAR(summary.value("game_seconds", 0.0), 10.0, 0.2);
    EXPECT_NEAR(summary.value("frames", 0), frames, 1);
    // The fallback of -1 keeps a missing field from passing as zero levels.
    EXPECT_EQ(summary.value("levels", -1), 0);
  }
}

TEST_F(GameProgram, WithoutJsonALineALevelAndPurchasesOnlyWhenVerbose) {
  struct Case {
    bool verbose;
    const char* save;
  };
  for (const Case c : {Case{false, "plain"}, Case{true, "verbose"}}) {
    SCOPED_TRACE(c.save);
    std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "1", "--save-dir", (dir / c.save).string()};
    if (c.verbose) args.push_back("--verbose");
    const GameRun run = RunGame(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // With --levels given there is a limit, so the notice about running until interrupted must not
    // appear.
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto has = [&](const std::string& text) {
      // Counts lines that contain the text, not occurrences, so a line with two matches counts
      // once.
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("1 level finished: ", 0), 0u) << lines.back();
    EXPECT_EQ(has("level 1 \"First Steps\" (pass 1): "), 1) << run.out;
    if (c.verbose) {
      EXPECT_GE(has(": bought "), 1) << run.out;
      EXPECT_EQ(has("started"), 1) << run.out;
    } else {
      EXPECT_EQ(lines.size(), 2u) << "one line for the level and the summary:\n" << run.out;
    }
  }
}

}  // namespace
