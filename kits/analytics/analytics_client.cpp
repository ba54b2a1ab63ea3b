#include "kits/analytics/analytics_client.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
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
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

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
  if (db != nullptr) message += std::string(": ") + sqlite3_errmsg(db);
  return engine::Error{message};
}

}  // namespace

AnalyticsClient::AnalyticsClient(engine::Runtime& runtime) : _saveDir(runtime.Options().saveDir) {}

AnalyticsClient::~AnalyticsClient() {
  if (_buffer.empty()) return;
  if (engine::Status s = SendEventsBuffer(); !s)
    engine::Log::Warning("analytics: ", _buffer.size(), " events not sent at shutdown: ", s.ErrorMessage());
}

AnalyticsClient& AnalyticsClient::Instance() { return engine::Runtime::Current().GetService<AnalyticsClient>(); }

std::filesystem::path AnalyticsClient::DatabasePath() const {
  return _saveDir.empty() ? std::filesystem::path() : _saveDir / kDatabaseName;
}

engine::Status AnalyticsClient::ReportEvent(const std::string& name, const EventParams& params) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params)
    std::visit([&object, &key](const auto& v) { object[key] = v; }, value);
  Pending event;
  try {
    // Dumping checks the texts: an event that could never be stored is refused now, not at a send.
    event.params = object.dump();
    (void)nlohmann::json(name).dump();
  } catch (const nlohmann::json::exception& e) {
    return engine::Error{"event \"" + name + "\" not reported: " + e.what()};
  }
  event.name = name;
  event.time = UtcNow();
  if (_buffer.size() >= kMaxBufferedEvents) {
    engine::Log::Warning("analytics: buffer full, dropping the oldest event \"", _buffer.front().name, "\" of ",
                         _buffer.front().time);
    _buffer.pop_front();
  }
  _buffer.push_back(std::move(event));
  return engine::Status::Success();
}

engine::Status AnalyticsClient::SendEventsBuffer() {
  if (_buffer.empty()) return engine::Status::Success();
  if (_saveDir.empty()) {
    _buffer.clear();
    return engine::Status::Success();
  }
  engine::Status s = Write(DatabasePath());
  if (s) _buffer.clear();
  return s;
}

engine::Status AnalyticsClient::Write(const std::filesystem::path& file) const {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DatabasePtr db(raw);
  if (opened != SQLITE_OK) return Failure(file, db.get(), "cannot open");
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  auto exec = [&db](const char* sql) { return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  if (!exec("CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT, name TEXT, "
            "params TEXT)"))
    return Failure(file, db.get(), "cannot create the events table");
  if (!exec("BEGIN IMMEDIATE")) return Failure(file, db.get(), "cannot begin");

  auto fail = [&](const char* what) {
    engine::Error error = Failure(file, db.get(), what);
    exec("ROLLBACK");
    return error;
  };
  sqlite3_stmt* rawStmt = nullptr;
  if (sqlite3_prepare_v2(db.get(), "INSERT INTO events(time, name, params) VALUES(?1, ?2, ?3)", -1, &rawStmt,
                         nullptr) != SQLITE_OK)
    return fail("cannot prepare the insert");
  StatementPtr insert(rawStmt);
  for (const Pending& event : _buffer) {
    sqlite3_reset(insert.get());
    sqlite3_bind_text(insert.get(), 1, event.time.data(), static_cast<int>(event.time.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 2, event.name.data(), static_cast<int>(event.name.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 3, event.params.data(), static_cast<int>(event.params.size()), SQLITE_STATIC);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return fail("cannot insert an event");
  }
  insert.reset();
  if (!exec("COMMIT")) return fail("cannot commit");
  return engine::Status::Success();
}

}  // namespace kits::analytics
