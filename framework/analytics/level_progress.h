#pragma once
// What the analytics adapter reads of the player's level progress. The progress record sits in
// the flow layer, above analytics, so it hands the adapter this view of itself.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Tamsel::Scripts::AppMetricaHelper::Core {

class ILevelProgress {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~ILevelProgress() = default;
  virtual int32_t LevelNumber() const = 0;
  virtual int32_t PlayedLevelsCount() const = 0;
  virtual int32_t LevelLoop() const = 0;
  virtual int32_t CurrentLevel() const = 0;
  /// Absent until the first level start of the run.
  virtual std::optional<TimePoint> StartLevelTime() const = 0;
  virtual int32_t ReplaysForWatchingAds() const = 0;
  /// The difficulty label of the current level.
  virtual std::string Complexity() const = 0;
};

}  // namespace Tamsel::Scripts::AppMetricaHelper::Core
