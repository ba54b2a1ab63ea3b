/*
 * Turns each message into one stamped line and passes it to the console, an append-only file and
 * the registered sinks. One shared state behind a mutex holds the file descriptor, the failure
 * record and the sinks. Choosing a file first trims it to its last runs, found by their start
 * lines. Starting a run then records where that run begins, which later lets an oversized run be
 * cut back without touching older ones. After a failed write, the next line reopens the file and
 * reports how many lines were lost.
 */
#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;
  std::filesystem::path path;
  int fd = -1;
  bool failed = false;         // the last write failed; the next line reopens the file
  long lost = 0;               // lines not written since then
  std::string failure;         // why
  off_t runStart = 0;          // where this run's lines begin in the file
  std::string runLine;         // this run's "run start:" line, written again when the run is cut back
  LogLevel consoleLevel = LogLevel::Info;
  std::map<int, Log::Sink> sinks;
  int nextSink = 1;
};
// Built on first use, so logging also works from the constructors of other static objects.
LogState& State() {
  static LogState state;
  return state;
}
// Atomic because SetGameTime stores it without taking the mutex. Relaxed order is enough, as no
// other data is published through it.
std::atomic<double> g_gameTime{0.0};

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

std::string Stamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ game %.3f s ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis),
                g_gameTime.load(std::memory_order_relaxed));
  return text;
}

std::string FileLine(LogLevel level, std::string_view message) {
  std::string line = Stamp();
  line += '[';
  line += Prefix(level);
  line += "] ";
  // One record, one line: a message's own line breaks would make half-lines of it.
  for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  return line;
}

// The stamp contains no bracket, so the first "] " closes the level. A message that merely
// mentions the run marker further on does not count as a start.
bool IsRunStart(std::string_view line) {
  const size_t bracket = line.find("] ");
  return bracket != std::string_view::npos && line.substr(bracket + 2).starts_with(Log::kRunStart);
}

/// Keeps the last `runs` runs of `path` (whole lines only), rewritten through a temporary file.
void KeepLastRuns(const std::filesystem::path& path, int runs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::vector<std::string> lines;
  std::vector<size_t> starts;
  for (std::string line; std::getline(in, line);) {
    if (in.eof()) break;  // no line break: a torn tail from a crash, dropped
    if (IsRunStart(line)) starts.push_back(lines.size());
    lines.push_back(std::move(line));
  }
  in.close();
  size_t from = 0;
  if (static_cast<int>(starts.size()) > runs) from = starts[starts.size() - static_cast<size_t>(runs)];
  if (runs <= 0) from = lines.size();
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (size_t i = from; i < lines.size(); ++i) out << lines[i] << '\n';
    if (!out) return;
  }
  std::error_code ec;
  // The stream's scope has ended, so its buffer is flushed before the rename. If the rename fails,
  // the old file stays as it was and logging goes on.
  std::filesystem::rename(tmp, path, ec);
}

void CloseFile(LogState& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
}

bool OpenFile(LogState& s) {
  s.fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return s.fd >= 0;
}

/// Writes `line` whole, or cuts the file back to where it was and reports why.
bool WriteWhole(int fd, const std::string& line, std::string& why) {
  // The end before writing is the point to cut back to if only part of the line gets out.
  const off_t before = ::lseek(fd, 0, SEEK_END);
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "nothing written";
      if (before >= 0 && ::ftruncate(fd, before) != 0) why += " (and the half line could not be cut off)";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The caller holds the mutex. If one write fails and the next two lines cannot reopen the file,
// `lost` goes 1, 2, 3; the fourth line reopens it, writes a note of 3 lost lines, then itself.
void WriteToFile(LogState& s, const std::string& line) {
  if (s.path.empty()) return;
  if (s.failed) {
    CloseFile(s);
    if (!OpenFile(s)) {
      ++s.lost;
      return;
    }
    const std::string note = FileLine(LogLevel::Warning, "log: " + std::to_string(s.lost) +
                                                             " line(s) lost after a write failure: " + s.failure);
    std::string why;
    if (!WriteWhole(s.fd, note, why)) {
      // `failed` stays set, so this line joins the count and the next one tries again.
      ++s.lost;
      CloseFile(s);
      return;
    }
    s.failed = false;
    s.lost = 0;
  }
  if (s.fd < 0) return;
  // A run that has written too much starts over after its first line.
  if (const off_t size = ::lseek(s.fd, 0, SEEK_END); size > 0 && !s.runLine.empty() &&
                                                      static_cast<size_t>(size - s.runStart) > Log::kMaxRunBytes) {
    // The descriptor is in append mode, so the next write lands at the new end. The start line
    // goes back first, so that KeepLastRuns still recognises the run.
    if (::ftruncate(s.fd, s.runStart) == 0) {
      std::string why;
      WriteWhole(s.fd, s.runLine, why);
      WriteWhole(s.fd, FileLine(LogLevel::Warning, "log: this run's earlier lines were cut, past the size cap"), why);
    }
  }
  std::string why;
  if (!WriteWhole(s.fd, line, why)) {
    s.failed = true;
    s.failure = why;
    s.lost = 1;
    CloseFile(s);
  }
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (level >= s.consoleLevel) std::cerr << "[" << Prefix(level) << "] " << message << '\n';
    WriteToFile(s, FileLine(level, message));
    sinks = s.sinks;
  }
  // Called on a copy, after the lock is released: the mutex is not recursive, so a sink that logs
  // or removes itself would otherwise deadlock. A sink removed meanwhile may still get this
  // message.
  for (auto& [id, sink] : sinks) sink(level, message);
}

// An empty path turns file output off; console and sinks carry on.
void Log::SetFile(const std::filesystem::path& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  CloseFile(s);
  s.path = path;
  s.failed = false;
  s.lost = 0;
  s.runLine.clear();
  s.runStart = 0;
  if (path.empty()) return;
  // One fewer than the limit, leaving room for the run about to start.
  KeepLastRuns(path, kKeptRuns - 1);
  if (!OpenFile(s)) {
    // Marked as failed so that the next line tries to open the file again.
    s.failed = true;
    s.failure = std::strerror(errno);
  }
}

void Log::StartRun(std::string_view description) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.path.empty()) return;
  const std::string line = FileLine(LogLevel::Info, std::string(kRunStart) + std::string(description));
  WriteToFile(s, line);
  if (s.fd >= 0) {
    // Measured back from the end, because WriteToFile may have put a loss note before this line.
    // With the end at 5120 and a line of 120 bytes, the run starts at 5000.
    const off_t end = ::lseek(s.fd, 0, SEEK_END);
    s.runStart = end >= static_cast<off_t>(line.size()) ? end - static_cast<off_t>(line.size()) : 0;
  }
  // Set only after the write; while it is empty, the size cap does not apply.
  s.runLine = line;
}

void Log::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = level;
}

void Log::SetGameTime(double seconds) { g_gameTime.store(seconds, std::memory_order_relaxed); }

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
