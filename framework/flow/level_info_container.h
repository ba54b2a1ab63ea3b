#pragma once
// The player's progress through the level list: the index to build, the number the player sees,
// how many levels were started, and which pass through the list this is. The four counters live
// in the preference store (every read and write goes straight to it); the other values last for
// the run (one runtime), and a scene loaded again only re-initialises and re-subscribes them.
//
// A static class, driven by the hub's events after the hub initialises it, and the one caller of
// the analytics adapter's level events (only while the hub's EnableAppmetrica is on).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Tamsel::Scripts {

class LevelInfoContainer {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  LevelInfoContainer() = delete;

  /// Called once by the hub when it is created: subscribes the record's handlers to the hub
  /// (OnWin, OnLoose, OnGameStart, OnRestart, OnReplayForWatchingAds, in this order), stores the
  /// arguments, shows LevelNumber on screen, and takes the analytics snapshot.
  static void Initialize(int32_t levelsAmount, std::function<std::string()> getComplexityMethode,
                         std::function<bool()> isCorrectLevel);

  // Persisted counters.
  /// Index of the level to build next ("CurrentLevel", 0 when absent).
  static int32_t CurrentLevel();
  static void SetCurrentLevel(int32_t value);
  /// The level number the player sees: 1 + levels won ("LevelNumber", 1 when absent).
  static int32_t LevelNumber();
  /// Level starts over all runs ("playedLevelsCount", 0 when absent).
  static int32_t PlayedLevelsCount();
  /// The pass through the level list, from 1 ("LevelLoop", 1 when absent).
  static int32_t LevelLoop();

  // Values of the run.
  /// The number on screen; it keeps the number of a won level until the next level is built.
  static int32_t CurrentUILevel();
  static void SetCurrentUILevel(int32_t value);
  /// When the current level was started; absent before the first start of the run.
  static std::optional<TimePoint> StartLevelTime();
  static void SetStartLevelTime(std::optional<TimePoint> value);
  /// Replays granted for ads since the last win or restart.
  static int32_t ReplaysForWatchingAds();
  static void SetReplaysForWatchingAds(int32_t value);
  /// The difficulty label of the current level; empty before Initialize.
  static std::string GetComplexity();

 private:
  static void OnWin();
  static void OnLoose();
  static void OnRestart();
  static void OnReplayForWatchingAd();
  static void OnStart();
  static void ChangeLevelNumber();
  static bool AnalyticsEnabled();
  static void SetLevelNumber(int32_t value);
  static void SetPlayedLevelsCount(int32_t value);
  static void SetLevelLoop(int32_t value);
};

}  // namespace Tamsel::Scripts
