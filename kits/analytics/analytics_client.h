#pragma once
// The analytics client: the stand-in for the phone analytics SDK.
//
// Reporting an event only buffers it. Sending writes every buffered event to analytics.db in the
// save folder in one transaction (table events(seq, time, name, params), params a JSON object
// with the parameters in the order given, integers as numbers and texts as strings). When a send
// fails the events stay buffered and go with the next send, so a passing fault loses nothing; the
// buffer is bounded and drops its oldest event (with a warning) when full.
//
// One client per runtime (a runtime service), so every run, and every test, starts empty.
// Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/runtime.h"

namespace kits::analytics {

/// A parameter value keeps its type on the way to the store.
using ParamValue = std::variant<std::string, int32_t>;
/// Parameters in the order they were set.
using EventParams = std::vector<std::pair<std::string, ParamValue>>;

class AnalyticsClient final : public engine::Service {
 public:
  /// Most events kept while sending fails.
  static constexpr size_t kMaxBufferedEvents = 1000;

  explicit AnalyticsClient(engine::Runtime& runtime);
  /// Makes a last attempt to send what is still buffered.
  ~AnalyticsClient() override;

  /// The client of the current runtime.
  static AnalyticsClient& Instance();

  /// Buffers one event, stamped with the current UTC time. Fails (and buffers nothing) when a
  /// text is not valid UTF-8 and so cannot be stored.
  engine::Status ReportEvent(const std::string& name, const EventParams& params);

  /// Writes every buffered event in one transaction. On failure nothing is written, the events
  /// stay buffered, and the error names the database and what went wrong. Without a save folder
  /// there is nowhere to write: the buffer is dropped and the send succeeds.
  engine::Status SendEventsBuffer();

  size_t BufferedCount() const { return _buffer.size(); }
  /// Empty when the runtime has no save folder.
  std::filesystem::path DatabasePath() const;

 private:
  struct Pending {
    std::string time;
    std::string name;
    std::string params;  // JSON text
  };

  engine::Status Write(const std::filesystem::path& file) const;

  std::filesystem::path _saveDir;
  std::deque<Pending> _buffer;
};

}  // namespace kits::analytics
