#pragma once
// Reads analytics.db back for tests: every stored event in the order of its sequence number.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace testsupport {

struct StoredEvent {
  int64_t seq = 0;
  std::string time;
  std::string name;
  std::string paramsText;
  /// paramsText parsed, keeping the stored order of the keys.
  nlohmann::ordered_json params;
};

/// Every row of the events table; empty when the file does not exist.
inline std::vector<StoredEvent> ReadAnalyticsDb(const std::filesystem::path& file) {
  std::vector<StoredEvent> rows;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT seq, time, name, params FROM events ORDER BY seq", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    ADD_FAILURE() << "cannot read " << file << ": " << sqlite3_errmsg(db);
  } else {
    auto text = [stmt](int column) {
      const unsigned char* t = sqlite3_column_text(stmt, column);
      return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      StoredEvent e;
      e.seq = sqlite3_column_int64(stmt, 0);
      e.time = text(1);
      e.name = text(2);
      e.paramsText = text(3);
      e.params = nlohmann::ordered_json::parse(e.paramsText, nullptr, false);
      rows.push_back(std::move(e));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

/// The stored events named `name`.
inline std::vector<StoredEvent> StoredEventsNamed(const std::filesystem::path& file, const std::string& name) {
  std::vector<StoredEvent> out;
  for (auto& e : ReadAnalyticsDb(file))
    if (e.name == name) out.push_back(std::move(e));
  return out;
}

/// The keys of a parameter object, in their stored order.
inline std::vector<std::string> KeysOf(const nlohmann::ordered_json& params) {
  std::vector<std::string> keys;
  for (const auto& item : params.items()) keys.push_back(item.key());
  return keys;
}

}  // namespace testsupport
