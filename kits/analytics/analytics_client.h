#pragma once
// The analytics client: the stand-in for the phone analytics SDK.
//
// Reporting an event only buffers it. Sending writes every buffered event to analytics.db in the
// save folder in one transaction (table events(seq, time, name, params), params a JSON object
// with the parameters in the order given, integers as numbers and texts as strings). When a send
// fails the events stay buffered and go with the next send, so a passing fault loses nothing; the
// buffer is bounded and drops its oldest event (with a warning) when full.
//
// A store that SQLite cannot open as a database (not one, or corrupt) is moved aside, logged, and
// a new one started. A failing send is said once, as a warning, and its recovery once again; the
// tries in between are silent.
//
// Durable events (level_start, level_finish) are sent exactly once, whenever the game is killed:
// each gets an id and goes into a journal kept in prefs.json ("analyticsJournal"), next to the
// counters it describes. It is written to the store only once the journal (and with it those
// counters) is on disk, in the transaction that also records its id in the table sent(id); an id
// already there is not stored again. At start-up the journal is read back and what it holds is
// sent again. So a kill before prefs.json is written loses the event and its counter change
// together, one after it finds the event in the journal, and one after the store's commit finds
// its id in sent. DeferSends keeps a group of changes (an event and the counters a win changes)
// in one write of prefs.json.
//
// One client per runtime (a runtime service), so every run, and every test, starts empty but for
// the journal. Main thread only.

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
  /// Most durable events kept in the journal while sending fails.
  static constexpr size_t kMaxJournaledEvents = 200;
  /// The prefs.json key of the journal.
  static constexpr const char* kJournalKey = "analyticsJournal";

  /// While one lives, sends wait; the last one to go sends what is buffered.
  class [[nodiscard]] SendHold {
   public:
    explicit SendHold(AnalyticsClient& client) : _client(&client) { ++client._holds; }
    ~SendHold();
    SendHold(const SendHold&) = delete;
    SendHold& operator=(const SendHold&) = delete;

   private:
    AnalyticsClient* _client;
  };

  explicit AnalyticsClient(engine::Runtime& runtime);
  /// Makes a last attempt to send what is still buffered.
  ~AnalyticsClient() override;

  /// The client of the current runtime.
  static AnalyticsClient& Instance();

  /// Buffers one event, stamped with the current UTC time. Fails (and buffers nothing) when a
  /// text is not valid UTF-8 and so cannot be stored.
  /// `durable`: journaled and sent exactly once (see above).
  engine::Status ReportEvent(const std::string& name, const EventParams& params, bool durable = false);

  /// Writes every buffered event in one transaction. On failure nothing is written, the events
  /// stay buffered, and the error names the database and what went wrong. Without a save folder
  /// there is nowhere to write: the buffer is dropped and the send succeeds.
  /// While a SendHold lives it sends nothing and succeeds. Durable events go only once
  /// prefs.json holds them; when it cannot be written they wait.
  engine::Status SendEventsBuffer();
  SendHold DeferSends() { return SendHold(*this); }

  size_t BufferedCount() const { return _buffer.size(); }
  /// Whether the last send failed.
  bool Failing() const { return _failing; }
  /// Empty when the runtime has no save folder.
  std::filesystem::path DatabasePath() const;

 private:
  struct Pending {
    std::string time;
    std::string name;
    std::string params;  // JSON text
    std::string id;      // durable events only
  };

  engine::Status Send();
  engine::Status Write(const std::filesystem::path& file);
  engine::Status WriteOnce(const std::filesystem::path& file, bool& notADatabase);
  void SetAside(const std::filesystem::path& file, const std::string& reason);
  void ReadJournal();
  void WriteJournal();

  engine::Runtime& _runtime;
  std::filesystem::path _saveDir;
  std::deque<Pending> _buffer;
  int _holds = 0;
  bool _failing = false;
};

}  // namespace kits::analytics
