#pragma once
// The log: information, warning and error lines to standard error and to the log file in the save
// folder. Tests add a sink to see what was written.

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
  /// Appends lines to `path` from now on (an empty path closes the file).
  static void SetFile(const std::filesystem::path& path);
  /// Lines below `level` are not printed to standard error (the file and sinks get everything).
  static void SetConsoleLevel(LogLevel level);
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
