#pragma once
// The game's command line, in stages: the words into options (ParseCommandLine), the options
// that do not go together (CheckCombination), and what the runtime is given (RuntimeOptionsFor).
// A bad option or value is one short line naming it and what is allowed, and exit status 2.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/runtime.h"

namespace app {

/// Exit status of a bad command line and of data refused at start-up.
inline constexpr int kRefused = 2;

inline constexpr double kMinTimeScale = 0.1;
inline constexpr double kMaxTimeScale = 8.0;
inline constexpr int kMaxLevels = 1000000;
inline constexpr double kMaxGameSeconds = 1e7;

struct Options {
  bool headless = false;
  bool autoplay = false;
  bool json = false;
  bool verbose = false;
  int frames = 0;             // 0: no limit
  int levels = 0;             // finished levels; 0: no limit
  double maxGameSeconds = 0;  // 0: no limit
  double timeScale = 1.0;
  std::string saveDir;
  std::string dataDir;
  std::string screenshot;
  uint64_t seed = 0x5eedULL;
  bool seedGiven = false;
  bool saveDirGiven = false;
  std::string record;     // --record FILE
  std::string replay;     // --replay FILE
  std::string level;      // --level FILE: that level alone
  bool checkData = false;  // --check-data [DIR]
  std::string checkDataDir;
  bool idlePlayer = false;
  bool dev = false;     // the developer inputs (always on in debug builds)
  int windowWidth = 0;  // 0: the window fits the display (a screenshot: 540 x 960)
  int windowHeight = 0;

  /// Whether the run ends by itself (a frame, level or game-time limit).
  bool Limited() const { return frames > 0 || levels > 0 || maxGameSeconds > 0; }
};

struct Parsed {
  std::optional<Options> options;  // absent: exit with `exitCode` after printing
  int exitCode = 0;
  std::string out;  // for standard output (the help)
  std::string err;  // for standard error (one line)
};

/// Stage 1: the words. `saveDir` is the default save folder.
Parsed ParseCommandLine(int argc, const char* const* argv, const std::string& saveDir);
/// Stage 2: options that exclude each other, and defaults that depend on others. An empty
/// answer means the options go together.
std::string CheckCombination(Options& options);
/// Stage 3: what the runtime is given.
engine::RuntimeOptions RuntimeOptionsFor(const Options& options);

/// The program and its version, as the log's run start line names it.
std::string ProgramName();

}  // namespace app
