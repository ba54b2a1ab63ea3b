#pragma once
// The game event hub: the one place through which the game flow moves. It raises seven events
// without arguments, offers the operations that start, win, lose, restart and rebuild a level,
// and, when created, wires the level progress record to itself. It keeps no game state beyond
// its analytics flag and the level loader it builds with.
//
// Handler order. When the hub is created, the progress record subscribes first, then the hub's
// three forwarders that raise OnGameEnd from inside OnLoose, OnWin and OnRestart. Components made
// after the hub subscribe after those, so on every win, loss or restart the record's handler runs
// first, then every OnGameEnd handler, then the rest. Create the hub before every other
// component that subscribes to it.
//
// Reached through Communicator::Instance(). Main thread only.

#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "framework/flow/hub_links.h"
#include "framework/flow/modified_singleton.h"

namespace Tamsel::Scripts {

class Communicator final : public ModifiedSingleton<Communicator> {
 public:
  static constexpr int32_t kWinCoins = 10;

  /// Scene data: false keeps the progress record from calling the analytics adapter.
  bool EnableAppmetrica = true;

  engine::Event<> OnLevelPrefabLoad;  ///< A level was built; the start screen is due.
  engine::Event<> OnGameStart;        ///< The player started the level.
  engine::Event<> OnGameEnd;          ///< The level ended: win, loss or restart.
  engine::Event<> OnRestart;          ///< A restart was requested.
  engine::Event<> OnLoose;            ///< The level is lost.
  engine::Event<> OnWin;              ///< The level is won.
  engine::Event<> OnReplayForWatchingAds;  ///< A replay was granted for watching an ad.

  /// Scene data: the level loader, set before the hub's object is first activated (its level
  /// list is read when the hub is created).
  template <class Loader>
  void SetLevelLoader(Loader* loader) {
    _levelLoader = engine::Handle<ILevelLoader>(loader, loader);
  }

  /// Raises OnGameStart. Called by the start screen on a tap.
  void StartLevel();
  /// Failure haptic, then OnLoose.
  void Lose();
  /// 10 pending coins, Success haptic, then OnWin.
  void Win();
  /// OnRestart, then rebuilds the current level.
  void Restart();
  /// Raises OnReplayForWatchingAds; rebuilds nothing.
  void ReplayForWatchingAds();
  /// Rebuilds the current level (after a loss: the same one).
  void StartAgain();
  /// Rebuilds the current level (after a win: the next one, already advanced).
  void NextLevel();
  /// Whether the progress record may settle on its current index: always in the first pass;
  /// from the second pass on only after the last tutorial level of the list.
  bool IsCorrectLevel() const;

 protected:
  /// Created: initialises the progress record, then subscribes the three forwarders.
  void Awake() override;
  /// Before the first frame: gives the screen manager its reward rule and builds the first level.
  void Start() override;

 private:
  void ChangeLevelPrefab();
  /// The screen manager's reward rule: the ad variants of the end screens are never chosen.
  static bool ShouldShowWinLooseReward() { return false; }
  void RaiseGameEnd() { OnGameEnd.Invoke(); }

  engine::Handle<ILevelLoader> _levelLoader;
};

}  // namespace Tamsel::Scripts
