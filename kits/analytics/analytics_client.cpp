/*
 * Buffers analytics events and moves them in batches into an SQLite file. Durable events carry an
 * id and are mirrored in a prefs journal, which the constructor reads back into the buffer. Send
 * saves the prefs first, writes the whole buffer in one transaction, and clears buffer and journal
 * only once that succeeded. The `sent` table remembers the ids of stored events, so a journal
 * replayed after a crash does not store them twice. While a SendHold is alive SendEventsBuffer
 * does nothing, and releasing the last one sends.
 */
#include "kits/analytics/analytics_client.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"

namespace kits::analytics {

namespace {

constexpr const char* kDatabaseName = "analytics.db";
// Waiting for another writer would stall the frame; a locked store fails this send instead.
constexpr int kBusyTimeoutMs = 20;

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = engine::Time::LocalNow();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  // Zero padding gives every field a fixed width, so the texts sort in order of time. A moment
  // 1500 ms after the epoch reads 1970-01-01T00:00:01.500Z.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// sqlite3_close refuses to close a connection that still has unfinalised statements. WriteOnce
// therefore declares its statements after the connection, so that they are destroyed before it.
struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

engine::Error Failure(const std::filesystem::path& file, sqlite3* db, const char* what) {
  std::string message = file.string() + ": " + what;
  // The connection is null when SQLite could not even allocate one; the message then ends at
  // `what`.
  if (db != nullptr) message += std::string(": ") + sqlite3_errmsg(db);
  return engine::Error{message};
}


// The journal is a text in prefs.json; a text that is not one is dropped like any bad value.
[[maybe_unused]] const bool kJournalRule =
    (engine::Prefs::Register(AnalyticsClient::kJournalKey, engine::PrefsRule::String(512 * 1024)), true);

// Ids have to differ between runs as well, because `sent` keeps them: an event that drew an id
// already stored would be skipped as a duplicate. Two random draws form the high and low halves,
// mixed with the clock's ticks. The buffer holds 16 hex digits and the terminator.
std::string NewEventId() {
  static std::random_device device;
  const uint64_t high = device();
  const uint64_t low = device();
  const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>((high << 32) ^ low ^ (ticks * 0x9e3779b97f4a7c15ULL)));
  return text;
}

// Tells a damaged or foreign file from passing trouble. A locked store or a full disk gives false,
// so a good database is not moved away because of it.
bool IsDatabaseFault(sqlite3* db) {
  const int code = db != nullptr ? sqlite3_errcode(db) : SQLITE_OK;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

}  // namespace

AnalyticsClient::SendHold::~SendHold() {
  // Holds nest by counting, and only the last one sends. The status can be dropped here: a failed
  // send keeps the events buffered, and SendEventsBuffer logs the change to failing.
  if (--_client->_holds == 0) (void)_client->SendEventsBuffer();
}

AnalyticsClient::AnalyticsClient(engine::Runtime& runtime) : _runtime(runtime), _saveDir(runtime.Options().saveDir) {
  ReadJournal();
}

AnalyticsClient::~AnalyticsClient() {
  if (_buffer.empty()) return;
  _holds = 0;
  // Calls Send directly, so the loss is logged even if sending was already known to fail.
  if (engine::Status s = Send(); !s)
    engine::Log::Warning("analytics: ", _buffer.size(), " events not sent at shutdown: ", s.ErrorMessage());
}

AnalyticsClient& AnalyticsClient::Instance() { return engine::Runtime::Current().GetService<AnalyticsClient>(); }

std::filesystem::path AnalyticsClient::DatabasePath() const {
  return _saveDir.empty() ? std::filesystem::path() : _saveDir / kDatabaseName;
}

void AnalyticsClient::ReadJournal() {
  engine::Prefs& prefs = _runtime.GetPrefs();
  const std::string text = prefs.GetString(kJournalKey);
  if (text.empty()) return;
  try {
    const auto entries = nlohmann::json::parse(text);
    for (const auto& e : entries) {
      Pending p{e.at("time").get<std::string>(), e.at("name").get<std::string>(), e.at("params").get<std::string>(),
                e.at("id").get<std::string>()};
      // Without an id the store could not recognise the event as already written.
      if (p.id.empty()) continue;
      _buffer.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    // The journal is taken whole or not at all: one bad entry also discards the entries read
    // before it.
    _buffer.clear();
    prefs.DeleteKey(kJournalKey);
    engine::Log::Warning("analytics: the journal of unsent events in prefs.json is unreadable (", e.what(),
                         "); dropped it");
  }
}

void AnalyticsClient::WriteJournal() {
  // Rebuilt from the buffer each time, so _buffer must be changed before this is called. Events
  // without an id are left out.
  nlohmann::json entries = nlohmann::json::array();
  for (const Pending& p : _buffer)
    if (!p.id.empty()) entries.push_back({{"id", p.id}, {"time", p.time}, {"name", p.name}, {"params", p.params}});
  engine::Prefs& prefs = _runtime.GetPrefs();
  if (entries.empty()) {
    prefs.DeleteKey(kJournalKey);
  } else {
    prefs.SetString(kJournalKey, entries.dump());
  }
}

engine::Status AnalyticsClient::ReportEvent(const std::string& name, const EventParams& params, bool durable) {
  // The ordered object keeps the parameters in the order given; a repeated name keeps its first
  // place and takes the last value.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& param : params)
    std::visit([&object, &param](const auto& v) { object[param.first] = v; }, param.second);
  Pending event;
  try {
    // Dumping checks the texts: an event that could never be stored is refused now, not at a send.
    event.params = object.dump();
    (void)nlohmann::json(name).dump();
  } catch (const nlohmann::json::exception& e) {
    // nlohmann's dump throws on text that is not valid UTF-8. Nothing has been buffered yet, so a
    // refused event leaves buffer and journal as they were.
    return engine::Error{"event \"" + name + "\" not reported: " + e.what()};
  }
  event.name = name;
  event.time = UtcNow();
  if (durable) {
    event.id = NewEventId();
    // The journal has its own limit, counted over the events with an id. Dropping the oldest of
    // them also frees a place in the buffer, so the limit further down need not drop another
    // event.
    const auto journaled = std::count_if(_buffer.begin(), _buffer.end(), [](const Pending& p) { return !p.id.empty(); });
    if (static_cast<size_t>(journaled) >= kMaxJournaledEvents) {
      auto oldest = std::find_if(_buffer.begin(), _buffer.end(), [](const Pending& p) { return !p.id.empty(); });
      engine::Log::Warning("analytics: journal full, dropping the oldest event \"", oldest->name, "\" of ", oldest->time);
      _buffer.erase(oldest);
    }
  }
  bool journalChanged = durable;
  if (_buffer.size() >= kMaxBufferedEvents) {
    // A plain event can change the journal too: if it pushes out a durable one at the front, the
    // journal has to lose that entry. Otherwise plain events skip the rewrite.
    journalChanged |= !_buffer.front().id.empty();
    engine::Log::Warning("analytics: buffer full, dropping the oldest event \"", _buffer.front().name, "\" of ",
                         _buffer.front().time);
    _buffer.pop_front();
  }
  _buffer.push_back(std::move(event));
  if (journalChanged) WriteJournal();
  return engine::Status::Success();
}

engine::Status AnalyticsClient::SendEventsBuffer() {
  if (_holds > 0) return engine::Status::Success();
  // Taken before Send, which empties the buffer on success.
  const size_t count = _buffer.size();
  engine::Status s = Send();
  // Logs only when the state changes, so a store that stays locked for a hundred sends gives one
  // warning and not a hundred.
  if (!s && !_failing) {
    _failing = true;
    engine::Log::Warning("analytics: cannot send events (", s.ErrorMessage(), "); keeping ", _buffer.size(),
                         " and trying again with later sends");
  } else if (s && _failing) {
    _failing = false;
    engine::Log::Warning("analytics: sending works again; ", count, " events sent");
  }
  return s;
}

engine::Status AnalyticsClient::Send() {
  if (_buffer.empty()) return engine::Status::Success();
  // Determined before the buffer is cleared, since afterwards no id is left to find.
  const bool durable = std::any_of(_buffer.begin(), _buffer.end(), [](const Pending& p) { return !p.id.empty(); });
  if (_saveDir.empty()) {
    // Without a save directory there is nowhere to store events, so they are dropped and the send
    // counts as a success.
    _buffer.clear();
    if (durable) WriteJournal();
    return engine::Status::Success();
  }
  if (durable) {
    // The journal, and the counters changed with it, reach the disk before the store does.
    engine::Prefs& prefs = _runtime.GetPrefs();
    // If the prefs cannot be saved, nothing is sent, plain events included, and the whole buffer
    // waits for a later send.
    if (engine::Status saved = prefs.Save(); !saved)
      return engine::Error{"durable events wait until prefs.json is written: " + saved.ErrorMessage()};
  }
  engine::Status s = Write(DatabasePath());
  if (s) {
    // Should the process end before the emptied journal is saved, the next run reads these events
    // again and the `sent` table filters them out.
    _buffer.clear();
    if (durable) WriteJournal();
  }
  return s;
}

void AnalyticsClient::SetAside(const std::filesystem::path& file, const std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  std::string suffix = ".unreadable-" + std::to_string(stamp);
  // Looks for a free name so that an earlier file set aside in the same second is not overwritten:
  // the stamp alone, then the stamp with -2, -3 and so on.
  for (int n = 2; fs::exists(fs::path(file.string() + suffix), ec); ++n)
    suffix = ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
  const fs::path aside = file.string() + suffix;
  fs::rename(file, aside, ec);
  // Its journal files belong to it: left behind they would be played into the new store.
  for (const char* part : {"-journal", "-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(file.string() + part, ignored)) fs::rename(file.string() + part, aside.string() + part, ignored);
  }
  engine::Log::Warning("analytics: ", file.string(), " is not a database that can be read (", reason, "); moved it to ",
                       aside.string(), " and started a new one");
}

engine::Status AnalyticsClient::Write(const std::filesystem::path& file) {
  bool notADatabase = false;
  engine::Status s = WriteOnce(file, notADatabase);
  // WriteOnce has returned and closed its connection by now, so the file can be moved. There is
  // one retry with a fresh file; if that fails as well, the error goes back and the buffer is
  // kept.
  if (!s && notADatabase) {
    SetAside(file, s.ErrorMessage());
    s = WriteOnce(file, notADatabase);
  }
  return s;
}

engine::Status AnalyticsClient::WriteOnce(const std::filesystem::path& file, bool& notADatabase) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before the result is checked, because SQLite usually hands out a connection even when
  // opening fails, and that one must be closed too.
  DatabasePtr db(raw);
  if (opened != SQLITE_OK) return Failure(file, db.get(), "cannot open");
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  auto exec = [&db](const char* sql) { return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  auto failed = [&](const char* what) {
    notADatabase = IsDatabaseFault(db.get());
    return Failure(file, db.get(), what);
  };
  // SQLite reads the file lazily, so a file that is not a database tends to show up at this first
  // statement and not at the open above.
  if (!exec("CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT, name TEXT, "
            "params TEXT)"))
    return failed("cannot create the events table");
  if (!exec("CREATE TABLE IF NOT EXISTS sent(id TEXT PRIMARY KEY)")) return failed("cannot create the sent table");
  // Takes the write lock at the start, so another writer is met here and not halfway through the
  // inserts. The transaction also makes a retry right for plain events: they have no id to filter
  // by, but a failed attempt leaves none of them behind.
  if (!exec("BEGIN IMMEDIATE")) return failed("cannot begin");

  auto fail = [&](const char* what) {
    // The message is built before the rollback, which would replace SQLite's last error with its
    // own result.
    engine::Error error = failed(what);
    exec("ROLLBACK");
    return error;
  };
  sqlite3_stmt* rawStmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), "INSERT INTO events(time, name, params) VALUES(?1, ?2, ?3)", -1, &rawStmt,
                         nullptr) != SQLITE_OK)
    return fail("cannot prepare the insert");
  StatementPtr insert(rawStmt);
  if (sqlite3_prepare_v2(db.get(), "INSERT OR IGNORE INTO sent(id) VALUES(?1)", -1, &rawStmt, nullptr) != SQLITE_OK)
    return fail("cannot prepare the insert");
  StatementPtr mark(rawStmt);
  for (const Pending& event : _buffer) {
    if (!event.id.empty()) {
      // A statement that has been stepped must be reset before it takes new values. SQLITE_STATIC
      // means SQLite does not copy the text, which holds because _buffer does not change during
      // the loop.
      sqlite3_reset(mark.get());
      sqlite3_bind_text(mark.get(), 1, event.id.data(), static_cast<int>(event.id.size()), SQLITE_STATIC);
      if (sqlite3_step(mark.get()) != SQLITE_DONE) return fail("cannot insert an event");
      // No changed row means the id was already in `sent`. This has to be asked right after the
      // step, as the insert below would overwrite the count.
      if (sqlite3_changes(db.get()) == 0) continue;  // stored by an earlier run
    }
    sqlite3_reset(insert.get());
    sqlite3_bind_text(insert.get(), 1, event.time.data(), static_cast<int>(event.time.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 2, event.name.data(), static_cast<int>(event.name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 3, event.params.data(), static_cast<int>(event.params.size()), SQLITE_STATIC);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return fail("cannot insert an event");
  }
  insert.reset();
  mark.reset();
  // An event and its id are committed together, so an interrupted run cannot leave an id marked as
  // sent without its event.
  if (!exec("COMMIT")) return fail("cannot commit");
  return engine::Status::Success();
}

}  // namespace kits::analytics
