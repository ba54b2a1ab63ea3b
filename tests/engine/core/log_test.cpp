// The log file: stamped lines, the runs kept when it is opened, the size cap of one run, and a
// write that fails partway (the file size limit) leaving no half line, with the file reopened
// once writing works again.

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "runtime_fixture.h"

using engine::Log;
namespace fs = std::filesystem;

namespace {

// Writes through the static Log into a file in a temporary folder, then reads the file back and
// checks it line by line. The helpers here read the file, split it, count matching lines and check
// the stamp of each. Log keeps its file, console level and game time between tests, so the fixture
// sets them up and puts them back. The tests end with SetFile({}), which closes the file, before
// they read its lines.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

int CountOf(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// Every line of the file: a UTC date-time to the millisecond, the game time, the level.
bool Stamped(const std::string& line) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0, end = 0;
  double game = 0;
  char level[16] = {};
  const int read = std::sscanf(line.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ game %lf s [%15[a-z]] %n", &year, &month,
                               &day, &hour, &minute, &second, &millis, &game, level, &end);
  // A result of 9 means all fields were read, as %n is not counted. The end position stays 0
  // unless the text after the level, the closing bracket, matched too. The two fixed positions
  // catch numbers with missing digits, since %4d and %2d also accept shorter ones.
  const std::string name = level;
  return read == 9 && end > 0 && line[10] == 'T' && line[23] == 'Z' &&
         (name == "info" || name == "warning" || name == "error");
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::MakeTempDir("log");
    file = dir / "bridgefall.log";
    // Keeps the many info and warning lines of these tests off the console; they still go to the
    // file.
    Log::SetConsoleLevel(engine::LogLevel::Error);
  }
  void TearDown() override {
    // Closes the file before its folder is removed. The error code keeps a failed removal from
    // throwing out of TearDown.
    Log::SetFile({});
    Log::SetConsoleLevel(engine::LogLevel::Info);
    Log::SetGameTime(0.0);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void ExpectWholeStampedLines() {
    const std::string text = ReadAll(file);
    // Also guards text.back() below, which must not be called on an empty string.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the file ends in a half line";
    for (const auto& line : Lines(text)) EXPECT_TRUE(Stamped(line)) << line;
  }
  fs::path dir, file;
};

TEST_F(LogFileTest, LinesCarryWallAndGameTimeAndOneLineEach) {
  Log::SetFile(file);
  Log::StartRun("bridgefall 1.2, seed 0x5eed");
  Log::SetGameTime(12.3456);
  // The line break inside the message has to become a space, otherwise the file would hold three
  // lines and the last would have no stamp. The game time 12.3456 is rounded to 12.346.
  Log::Warning("two\nlines");
  Log::SetFile({});
  const auto lines = Lines(ReadAll(file));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("[info] run start: bridgefall 1.2, seed 0x5eed"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" game 12.346 s [warning] two lines"), std::string::npos) << lines[1];
  ExpectWholeStampedLines();
}

TEST_F(LogFileTest, OpeningKeepsTheLastRunsOnly) {
  for (int run = 1; run <= Log::kKeptRuns + 3; ++run) {
    Log::SetFile(file);
    Log::StartRun("run " + std::to_string(run));
    Log::Info("line of run ", run);
    Log::SetFile({});
  }
  // A crash mid-line leaves a tail without a line break: dropped at the next opening.
  { std::ofstream(file, std::ios::app) << "2026-01-01T00:00:00.000Z game 1.000 s [info] torn"; }
  Log::SetFile(file);
  Log::StartRun("run last");
  Log::SetFile({});
  const auto lines = Lines(ReadAll(file));
  EXPECT_EQ(CountOf(lines, "] run start: "), Log::kKeptRuns);
  // The last run takes one of the kept places, leaving kKeptRuns - 1 for earlier ones. The formula
  // comes to 5 for any kKeptRuns: runs 5 to kKeptRuns + 3 are kept and run 4 is the newest one
  // dropped.
  const int first = Log::kKeptRuns + 3 - (Log::kKeptRuns - 2);
  EXPECT_EQ(CountOf(lines, "line of run " + std::to_string(first - 1)), 0) << "an older run was kept";
  for (int run = first; run <= Log::kKeptRuns + 3; ++run)
    EXPECT_EQ(CountOf(lines, "line of run " + std::to_string(run)), 1) << "run " << run << " was dropped";
  EXPECT_EQ(CountOf(lines, "torn"), 0);
  EXPECT_NE(lines.back().find("run start: run last"), std::string::npos);
  ExpectWholeStampedLines();
}

TEST_F(LogFileTest, ARunPastTheCapStartsOverAfterItsFirstLine) {
  Log::SetFile(file);
  Log::StartRun("older run");
  Log::SetFile(file);
  Log::StartRun("big run");
  const std::string filler(200, 'x');
  // Counts only the filler text, not the stamps, so the file receives at least 100000 bytes more
  // than the cap and the cut has to happen.
  for (size_t written = 0; written < Log::kMaxRunBytes + 100000; written += filler.size()) Log::Info(filler);
  Log::Info("last");
  Log::SetFile({});
  // The slack leaves room for the lines of the older run, which the cut does not remove.
  EXPECT_LE(fs::file_size(file), Log::kMaxRunBytes + 4096);
  const auto lines = Lines(ReadAll(file));
  EXPECT_EQ(CountOf(lines, "run start: older run"), 1) << "the earlier run is kept";
  EXPECT_EQ(CountOf(lines, "run start: big run"), 1);
  EXPECT_EQ(CountOf(lines, "earlier lines were cut"), 1);
  EXPECT_NE(lines.back().find("] last"), std::string::npos);
}

TEST_F(LogFileTest, AFailedWriteLeavesNoHalfLineAndTheFileIsReopened) {
  Log::SetFile(file);
  Log::StartRun("limits");
  Log::Info("before the limit");
  // Taken while the log file is still open, so the lines above must already have reached the file
  // for the limit to fall where it should.
  const auto size = static_cast<rlim_t>(fs::file_size(file));
  // A file size limit 10 bytes past the end: the next line is written partly, then refused.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that Log can handle.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
  // again afterwards.
  tight.rlim_cur = size + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  Log::Info("this line does not fit in ten bytes");
  Log::Info("nor does this one");
  const auto limited = fs::file_size(file);
  // The limit holds for every file the process writes, so it is lifted before the next check,
  // whose failure message might itself go to a file.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(limited, size) << "a half line was left in the file";

  Log::Info("after the limit");
  Log::SetFile({});
  const auto lines = Lines(ReadAll(file));
  EXPECT_EQ(CountOf(lines, "does not fit"), 0);
  // Both lines refused under the limit are counted in one warning, written once writing works
  // again and ahead of the line that follows it.
  EXPECT_EQ(CountOf(lines, "[warning] log: 2 line(s) lost after a write failure"), 1) << ReadAll(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("[info] after the limit"), std::string::npos);
  ExpectWholeStampedLines();
}

}  // namespace
