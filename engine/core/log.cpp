#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::ofstream file;
  LogLevel consoleLevel = LogLevel::Info;
  std::map<int, Log::Sink> sinks;
  int nextSink = 1;
};
LogState& State() {
  static LogState state;
  return state;
}
const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (level >= s.consoleLevel) std::cerr << "[" << Prefix(level) << "] " << message << '\n';
    if (s.file.is_open()) s.file << "[" << Prefix(level) << "] " << message << std::endl;
    sinks = s.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, message);
}

void Log::SetFile(const std::filesystem::path& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = level;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  const int id = State().nextSink++;
  State().sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  State().sinks.erase(id);
}

}  // namespace engine
