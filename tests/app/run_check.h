/*
 * Turns the --json text of a run into objects, reads the events the run saved and reports every
 * disagreement as a line of text, leaving it to the caller how to fail. ParseRunOutput comes
 * first; its result goes with the save folder to CheckRunAgainstSaves, which fetches the events
 * through ReadEvents. All three collect problems and carry on where they can, so one call may
 * report several. Expected totals are counted up from the level lines alone, so the save folder
 * must have been empty before the run.
 */
#pragma once
// Checks what a run printed with --json against what it saved: prefs.json and analytics.db.
// Used by the game's own tests and by the soak (tests/tools/soak_check.cpp).
//
//   one level_start per level started, one level_finish per level reported, in order, with the
//   level's number, pass, name and result; its `time` the level's game seconds truncated (at time
//   scale 1); LevelNumber = 1 + wins; playedLevelsCount = levels started; money = coins paid;
//   the summary = the sum of the levels.

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct RunOutput {
  std::vector<nlohmann::json> levels;  // every line but the last
  nlohmann::json summary;              // the last line
  std::vector<std::string> problems;   // lines that are not JSON objects
};

inline RunOutput ParseRunOutput(const std::string& text) {
  RunOutput out;
  std::istringstream in(text);
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    // A bad line is noted and left out, so the objects around it are still used; its text is cut
    // to 200 characters.
    if (j.is_discarded() || !j.is_object())
      out.problems.push_back("not a JSON object: " + line.substr(0, 200));
    else
      objects.push_back(std::move(j));
  }
  if (objects.empty()) {
    out.problems.push_back("no lines at all");
    return out;
  }
  // The last object is taken as the summary whatever its fields. If a run broke off after a level
  // line, that line lands here and the check of the summary's counts fails.
  out.summary = objects.back();
  objects.pop_back();
  out.levels = std::move(objects);
  return out;
}

struct SavedEvent {
  std::string time, name;
  nlohmann::json params;
};

// Adds to `problems` without clearing it and returns the events in the order of their seq.
inline std::vector<SavedEvent> ReadEvents(const std::filesystem::path& db, std::vector<std::string>& problems) {
  std::vector<SavedEvent> out;
  sqlite3* handle = nullptr;
  // Opening read-only means a missing database is reported rather than created empty.
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    problems.push_back("cannot open " + db.string());
    // SQLite can hand out a handle even when opening fails, and it still has to be closed.
    sqlite3_close(handle);
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT time, name, params FROM events ORDER BY seq", -1, &stmt, nullptr) == SQLITE_OK) {
    // SQLite owns the returned text only until the next step, so it is copied; a NULL column
    // becomes an empty string.
    auto text = [stmt](int c) {
      const unsigned char* t = sqlite3_column_text(stmt, c);
      return t != nullptr ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    // Parameters that are not valid JSON are stored as a discarded value; for a level event,
    // reading a field from it throws, which the level loop reports.
    while (sqlite3_step(stmt) == SQLITE_ROW)
      out.push_back({text(0), text(1), nlohmann::json::parse(text(2), nullptr, false)});
  } else {
    problems.push_back("cannot read the events of " + db.string());
  }
  // The statement goes before its connection, which could not close with one outstanding.
  // Finalizing the null left by a failed prepare does nothing.
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
  return out;
}

/// What disagrees, one line each; empty when everything does.
inline std::vector<std::string> CheckRunAgainstSaves(const RunOutput& run, const std::filesystem::path& saveDir) {
  std::vector<std::string> problems = run.problems;
  const auto fail = [&](const std::string& what) { problems.push_back(what); };
  std::vector<SavedEvent> starts, finishes;
  for (auto& e : ReadEvents(saveDir / "analytics.db", problems)) {
    if (e.name == "level_start") starts.push_back(e);
    if (e.name == "level_finish") finishes.push_back(e);
  }
  const size_t n = run.levels.size();
  // The run may stop in a level it started and did not finish.
  if (starts.size() != n && starts.size() != n + 1)
    fail(std::to_string(starts.size()) + " level_start events for " + std::to_string(n) + " finished levels");
  if (finishes.size() != n)
    fail(std::to_string(finishes.size()) + " level_finish events for " + std::to_string(n) + " finished levels");
  int wins = 0, losses = 0, coins = 0;
  double seconds = 0;
  // Empty text sorts before any other, so the first finish passes.
  std::string previousTime;
  for (size_t i = 0; i < n; ++i) {
    const nlohmann::json& level = run.levels[i];
    const std::string at = "level line " + std::to_string(i + 1) + ": ";
    // at() and get() throw on a missing or mistyped field. Catching inside the loop keeps one bad
    // line from hiding the others.
    try {
      const bool won = level.at("result") == "win";
      wins += won ? 1 : 0;
      losses += won ? 0 : 1;
      coins += level.at("coins").get<int>();
      seconds += level.at("game_seconds").get<double>();
      // Events name a level by its index plus one: current_level 0 is \"1_level\", not the title
      // printed as level_name.
      const std::string name = std::to_string(level.at("current_level").get<int>() + 1) + "_level";
      // Too few events were reported above; the guard only keeps the index in range.
      if (i < starts.size()) {
        const auto& p = starts[i].params;
        if (p.value("level_number", -1) != level.at("level_number") || p.value("level_loop", -1) != level.at("level_loop") ||
            p.value("level_name", "") != name)
          fail(at + "its level_start says " + p.dump());
      }
      if (i < finishes.size()) {
        const auto& p = finishes[i].params;
        // Cut, not rounded: 12.9 game seconds are saved as 12.
        const int truncated = static_cast<int>(std::trunc(level.at("game_seconds").get<double>()));
        if (p.value("result", "") != level.at("result") || p.value("level_number", -1) != level.at("level_number") ||
            p.value("level_name", "") != name || p.value("level_loop", -1) != level.at("level_loop"))
          fail(at + "its level_finish says " + p.dump());
        if (p.value("time", -1) != truncated)
          fail(at + "level_finish time " + std::to_string(p.value("time", -1)) + " for " +
               level.at("game_seconds").dump() + " game seconds");
        // Compared as text; equal times are allowed.
        if (finishes[i].time < previousTime) fail(at + "its level_finish is dated before the one ahead of it");
        previousTime = finishes[i].time;
      }
    } catch (const nlohmann::json::exception& e) {
      fail(at + "missing or mistyped field: " + e.what());
    }
  }

  std::ifstream prefsFile(saveDir / "prefs.json");
  // A missing file reads as empty, which is not JSON either, so it ends in the same report.
  const auto prefs = nlohmann::json::parse(prefsFile, nullptr, false);
  if (prefs.is_discarded() || !prefs.is_object()) {
    fail("prefs.json is not a JSON object");
  } else {
    // After two wins the number is 3. An absent field counts as 1, which is right only when
    // nothing was won.
    if (prefs.value("LevelNumber", 1) != 1 + wins)
      fail("LevelNumber " + std::to_string(prefs.value("LevelNumber", 1)) + " after " + std::to_string(wins) + " wins");
    if (prefs.value("money", 0) != coins)
      fail("money " + std::to_string(prefs.value("money", 0)) + " for " + std::to_string(coins) + " coins paid");
    // Compared with starts rather than finishes, so a level broken off at the end counts too.
    if (prefs.value("playedLevelsCount", 0) != static_cast<int>(starts.size()))
      fail("playedLevelsCount " + std::to_string(prefs.value("playedLevelsCount", 0)) + " for " +
           std::to_string(starts.size()) + " level_start events");
  }

  const nlohmann::json& s = run.summary;
  if (s.value("levels", -1) != static_cast<int>(n) || s.value("wins", -1) != wins || s.value("losses", -1) != losses)
    fail("the summary " + s.dump() + " does not add up the " + std::to_string(n) + " level lines");
  // The total may exceed the sum, as when a run stops inside a level, but not fall below it; 1e-6
  // absorbs rounding in the addition.
  if (s.value("game_seconds", 0.0) + 1e-6 < seconds) fail("the summary's game seconds are fewer than the levels'");
  if (s.value("frames", 0) <= 0) fail("the summary counts no frames");
  return problems;
}

}  // namespace testsupport
