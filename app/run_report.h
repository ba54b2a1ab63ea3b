#pragma once
// What a run reports on standard output: one record per finished level (as a JSON object or a
// line for people) and a summary at the end. It watches the scene the way the bot does, at the
// end of every frame: a level starts when the in-game screen comes up, and ends when the win or
// the lose screen does. A lost level is reported at once; a won one once its reward has been
// paid (the win screen has gone), since the coins and the ad's outcome are known only then.
//
// The ad's outcome is the win screen's own account of its payout: "none" (the plain choice, or
// a run that ended before the choice), "watched" or "cancelled".
//
// One per runtime, destroyed before it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace Tamsel::UI::Scripts {
class InGameScreen;
class LoseScreen;
class WinScreen;
}  // namespace Tamsel::UI::Scripts
namespace BattleBehaviour {
class UnitSpawner;
}
namespace LevelControl {
class LevelLoader;
}
namespace UnitsBehaviour::Units {
class Unit;
}

namespace app {

class Autoplay;

struct LevelRecord {
  int levelNumber = 0;   // LevelNumber when it started, counted from 1 over every pass
  int currentLevel = 0;  // CurrentLevel when it started: the index into the level list, from 0
  int levelLoop = 0;     // LevelLoop when it started: the pass over the list, from 1
  std::string levelName;
  bool won = false;
  double gameSeconds = 0;
  int unitsBought = 0;
  int enemyUnits = 0;                // enemy units that came out of the enemy towers
  std::array<int, 3> mined{0, 0, 0};  // Iron, Stone, Wood, as they rose in the backpack
  int coins = 0;                     // paid into the balance on its win screen
  std::string ad = "none";           // "watched", "cancelled" or "none"
};

struct RunTotals {
  int levels = 0, wins = 0, losses = 0;
  double gameSeconds = 0, wallSeconds = 0;
  int64_t frames = 0;
};

class RunReport {
 public:
  using Sink = std::function<void(const LevelRecord&)>;

  /// `bot` (may be null) counts the purchases; without it the player's units that come out of
  /// the towers are counted.
  RunReport(engine::Runtime& runtime, const Autoplay* bot, Sink sink);
  ~RunReport();
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  /// Levels reported so far.
  int Reported() const { return _totals.levels; }
  /// Reports a won level whose reward is still being paid, as it stands.
  void Flush();
  RunTotals Totals(double wallSeconds) const;

  static std::string Json(const LevelRecord& record);
  static std::string Human(const LevelRecord& record);
  static std::string Json(const RunTotals& totals);
  static std::string Human(const RunTotals& totals);

 private:
  enum class Screen { None, Playing, Won, Lost };
  void Watch();
  void Find();
  Screen Observe() const;
  void Begin();
  void Track();
  void Emit();
  int32_t Balance() const;

  engine::Runtime& _runtime;
  const Autoplay* _bot;
  Sink _sink;
  int _handler = 0;
  RunTotals _totals;

  std::vector<engine::Handle<Tamsel::UI::Scripts::WinScreen>> _winScreens;
  std::vector<engine::Handle<Tamsel::UI::Scripts::LoseScreen>> _loseScreens;
  engine::Handle<Tamsel::UI::Scripts::InGameScreen> _inGame;
  engine::Handle<BattleBehaviour::UnitSpawner> _spawner;
  engine::Handle<LevelControl::LevelLoader> _loader;
  int64_t _lookedAt = -1000;

  Screen _screen = Screen::None;
  std::optional<LevelRecord> _level;  // started, not yet reported
  double _startedAt = 0;
  int _boughtBefore = 0;
  int32_t _balanceBefore = 0;
  engine::Handle<Tamsel::UI::Scripts::WinScreen> _shownWin;
  std::array<int, 3> _held{0, 0, 0};
  std::vector<engine::Handle<UnitsBehaviour::Units::Unit>> _seen;
  int _playerUnits = 0;
};

}  // namespace app
