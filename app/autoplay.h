#pragma once
// The autoplay bot: plays the game scene the way a person at the controls would, and only
// through the input queue. It looks at the scene like a player looks at the screen (where the
// character, the trees and rocks, the towers and the shop panel are, what the backpack holds,
// which screen is up) and answers with taps and the gamepad stick:
//
//   consent window "Accept", as a player who wants the ads' rewards would
//   start screen   a tap in the middle of the screen
//   playing        walk to the nearest resource point that can be mined and whose resource pays
//                  for a unit the shop offers; stand there until a price's worth is held; walk
//                  into the shop zone in front of a tower (the one whose lane is worst off, else
//                  the nearest) and tap each affordable unit button; then back to mining
//   win screen     a tap on "No, thanks" (or the plain claim); on about one win in three the x2
//                  button instead, and then the ad is either watched to its end or closed early
//                  (after a moment of it), half and half
//   lose screen    wait for the countdown (or tap the retry button where there is one)
//
// Steering is a direct seek on the ground plane toward the next tile of the shortest way over the
// level's open tiles (round water, rocks, trees and towers), then straight at the target from
// the tile next to it; with a short stuck check: when the character has hardly moved for a
// moment (a unit in the way, a wall), it sidesteps, to the other side each time it stays stuck.
//
// A stall detector watches the play: when for a few seconds nothing changes (the backpack, the
// purchases, where the character stands) while there is something to do, the bot stops trusting
// what it waits on, backs off, and plans again, avoiding the resource point it was at. So it never
// waits on a state that cannot change (the mining flag, say).
//
// It decides at the end of every frame; what it queues lands in the next frame's input. It never
// draws from the game's random numbers (its ad choices come from a generator of its own, seeded
// from the run's seed) and reads time from the runtime's clocks, so on the simulated clock the
// same seed gives the same game. Works in the window too: a player's own drag on the joystick wins
// over the bot's stick.
//
// One per runtime, destroyed before it. Survives scene reloads (it finds everything again).

#include <cstdint>
#include <functional>
#include <compare>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "game/level/game_types.h"

namespace engine {
class GameObject;
class Joystick;
class RectTransform;
}  // namespace engine
namespace LevelControl {
class Level;
class LevelLoader;
}  // namespace LevelControl
namespace BattleBehaviour {
class ShopTower;
class UnitSpawner;
}  // namespace BattleBehaviour
namespace ResourceBehaviour {
class ResourcePoint;
}
namespace Shop {
class ShopButton;
class ShopItem;
}  // namespace Shop
namespace content {
class ConsentWindow;
class StandInAdView;
}  // namespace content
namespace Tamsel::UI::Scripts {
class InGameScreen;
class LoseScreen;
class TapToStart;
class UIManager;
class WinScreen;
}  // namespace Tamsel::UI::Scripts
namespace UnitsBehaviour::Player {
class Mining;
}

namespace app {

class Autoplay {
 public:
  /// Receives one line per level event (start, purchase, win, loss).
  using Reporter = std::function<void(const std::string& line)>;

  struct Tally {
    int levelsStarted = 0;
    int levelsWon = 0;
    int levelsLost = 0;
    int unitsBought = 0;
    int replans = 0;
    int adsWatched = 0;  // x2 ads the bot let run to their end
    int adsClosed = 0;   // x2 ads it closed early
  };

  /// The pointer the bot taps with: a finger of its own, so a person's mouse in the window
  /// never mixes with it.
  static constexpr int kFinger = 41;

  explicit Autoplay(engine::Runtime& runtime, Reporter reporter = {});
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  const Tally& Counts() const { return _tally; }
  /// An idle player: starts each level and leaves the end screens, but never walks or buys
  /// (what a level gives away to nobody at the controls).
  void SetIdle(bool idle) { _idle = idle; }
  /// One line: frames and game time so far, levels started, won and lost, units bought.
  std::string Summary() const;

 private:
  enum class Screen { None, Consent, Start, Playing, Won, Lost, Ad };

  struct Offer {
    Shop::ShopButton* button;
    ResourceBehaviour::ResourceType resource;
    int price;
    UnitsBehaviour::UnitType type;
  };
  struct Tap {
    UnitsBehaviour::UnitType type;
    ResourceBehaviour::ResourceType resource;
    int price;
    int before;   // what the backpack held of the resource when tapped
    double at;    // game time of the tap
  };

  void Think();
  void FindScene();
  Screen Observe() const;
  void OnScreenChanged(Screen from, Screen to);

  void OnConsentWindow();
  void OnStartScreen();
  void OnWinScreen();
  void OnAd();
  void OnLoseScreen();
  void Play();
  void GoMining(const std::vector<Offer>& offers);
  void GoShopping(const std::vector<Offer>& offers);
  void WatchPurchase();
  /// True when the play has made no progress for too long (and there is something to do).
  bool Stalled();
  void Replan();

  /// The units the shop panel offers now, into `out` (kept from frame to frame).
  void Offers(std::vector<Offer>& out) const;
  ResourceBehaviour::ResourcePoint* ChoosePoint(const std::vector<Offer>& offers);
  Shop::ShopItem* ChooseZone();
  engine::Vec3 CharacterAt() const;

  /// Steers toward `target` on the ground plane; true once within `near` of it.
  bool Seek(engine::Vec3 target, float near);
  /// Where to head for on the way to `target`: the middle of the next tile on the shortest way
  /// over the level's open ground, or `target` itself from the tile next to it (or when there
  /// is no way over the tiles).
  engine::Vec3 Waypoint(engine::Vec3 from, engine::Vec3 target);
  void MapLevel(const LevelControl::Level& level);
  void Hold();
  void Stick(engine::Vec2 direction);
  void TapAt(engine::Vec2 screen);
  /// A tap in the middle of `rect`, where a player's finger lands on it.
  void TapButton(const engine::RectTransform& rect);

  void Report(const std::string& line);
  std::string Stamp() const;
  int LevelNumber() const;

  engine::Runtime& _runtime;
  Reporter _reporter;
  bool _idle = false;
  int _handler = 0;
  Tally _tally;

  // What the scene holds; found again when the scene is rebuilt.
  engine::Handle<Tamsel::UI::Scripts::UIManager> _ui;
  std::vector<engine::Handle<Tamsel::UI::Scripts::WinScreen>> _winScreens;
  std::vector<engine::Handle<Tamsel::UI::Scripts::LoseScreen>> _loseScreens;
  engine::Handle<Tamsel::UI::Scripts::InGameScreen> _inGame;
  engine::Handle<Tamsel::UI::Scripts::TapToStart> _tapToStart;
  engine::Handle<content::ConsentWindow> _consent;
  engine::Handle<content::StandInAdView> _adView;
  engine::Handle<LevelControl::LevelLoader> _loader;
  engine::Handle<BattleBehaviour::UnitSpawner> _spawner;
  engine::Handle<engine::GameObject> _character;
  engine::Handle<UnitsBehaviour::Player::Mining> _mining;
  engine::Handle<engine::Joystick> _joystick;
  int64_t _lookedAt = -1000;  // frame of the last search

  // The game flow as seen on screen.
  Screen _screen = Screen::None;
  double _screenSince = 0.0;  // unscaled time the screen came up
  double _lastTap = -1e9;     // unscaled time
  int _level = 0;
  std::string _levelName;
  double _levelStartedAt = 0.0;  // game time
  int _levelBought = 0;

  // Ads: the bot's own dice, and what it chose for the win screen up and the ad on screen.
  std::mt19937_64 _dice;
  bool _takeAd = false;
  std::optional<double> _closeAdAfter;  // unscaled seconds into the ad; empty: watch it to the end

  // Playing.
  engine::Handle<ResourceBehaviour::ResourcePoint> _point;
  engine::Handle<Shop::ShopItem> _zone;
  bool _shopping = false;
  std::optional<Tap> _tap;
  engine::Vec2 _stick{0.0f};

  // Stall detection.
  double _progressAt = 0.0;  // game time of the last progress
  engine::Vec3 _progressAt3{0.0f};
  int _progressHeld = -1;
  int _progressBought = 0;
  int _stalls = 0;  // in a row; while above 0 the mining flag is not trusted
  double _backOffUntil = -1.0;
  engine::Vec2 _backOff{0.0f};
  engine::Handle<ResourceBehaviour::ResourcePoint> _avoid;
  double _avoidUntil = -1.0;

  // The game level's tiles: open ground, and the tiles a rock, tree or tower stands on.
  struct Cell {
    int x = 0, z = 0;
    auto operator<=>(const Cell&) const = default;
  };
  Cell CellOf(engine::Vec3 position) const;
  engine::Vec3 CentreOf(Cell cell) const;
  engine::Handle<LevelControl::Level> _mapped;
  engine::Vec3 _origin{0.0f};
  std::set<Cell> _open;
  // The way search's grid and buffers, sized when a level is mapped.
  struct Grid {
    Cell low;  // the cell of index 0
    int width = 0, depth = 0;
    std::vector<char> open;
    std::vector<float> cost;
    std::vector<int> cameFrom;  // index of the cell before, or -1
    std::vector<std::pair<float, Cell>> frontier;
    /// -1 outside the grid.
    int IndexOf(Cell c) const;
  };
  Grid _grid;
  // The last search's ends and answer (none: straight at the target).
  Cell _lastStart, _lastGoal;
  std::optional<Cell> _lastNext;
  std::vector<Offer> _offers;
  std::vector<ResourceBehaviour::ResourcePoint*> _pointScratch;  // ChoosePoint's, kept

  // Steering.
  bool _seeking = false;
  engine::Vec3 _sample{0.0f};
  double _sampleAt = 0.0;
  int _stuck = 0;
  float _bestDistance = 0.0f;
  Cell _lastCell;
  double _sidestepUntil = -1.0;
  engine::Vec2 _sidestep{0.0f};
};

}  // namespace app
