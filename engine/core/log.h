#pragma once
// The log: information, warning and error lines to standard error and to the log file in the save
// folder. Tests add a sink to see what was written.
//
// In the file every line carries the wall-clock date-time (UTC, to the millisecond) and the game
// time, and every run starts with a "run start:" line. Opening the file keeps only the last few
// runs, and a run that writes too much is cut back to its start, so the file stays small. A line
// is written whole or not at all: a write that fails partway is cut off again, the file is
// closed, and the next line reopens it (saying how many lines were lost meanwhile).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  /// Runs kept in the file when it is opened: the one starting and the ones before it.
  static constexpr int kKeptRuns = 5;
  /// Past this size a run's lines start over after its "run start:" line.
  static constexpr std::size_t kMaxRunBytes = 4u << 20;
  static constexpr std::string_view kRunStart = "run start: ";

  template <class... Args>
  static void Info(Args&&... args) {
    Write(LogLevel::Info, Join(std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Warning(Args&&... args) {
    Write(LogLevel::Warning, Join(std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Error(Args&&... args) {
    Write(LogLevel::Error, Join(std::forward<Args>(args)...));
  }

  static void Write(LogLevel level, std::string_view message);
  /// Appends lines to `path` from now on, after dropping all but the last kKeptRuns - 1 runs
  /// from it (an empty path closes the file).
  static void SetFile(const std::filesystem::path& path);
  /// Writes the "run start:" line that begins a run, to the file only.
  static void StartRun(std::string_view description);
  /// Lines below `level` are not printed to standard error (the file and sinks get everything).
  static void SetConsoleLevel(LogLevel level);
  /// The game time stamped on the file's lines (set by the runtime every frame).
  static void SetGameTime(double seconds);
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

 private:
  template <class... Args>
  static std::string Join(Args&&... args) {
    std::ostringstream out;
    (out << ... << std::forward<Args>(args));
    return out.str();
  }
};

}  // namespace engine
