#pragma once
// The hidden cheat menu: a window whose controls are scene data; this shows and hides it and
// carries out what its controls ask. Reached through CheatMenu::Instance() (found in the scene,
// or made on first use).
//
// The win and loss cheats act only while a level is being played (between the hub's game start
// and its game end): on the start screen there is nothing to win, and on an end screen a second
// win would pay the reward twice and skip a level. The leaderboards open above the menu and are
// closed again from the menu's button or their own close control.

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/flow/modified_singleton.h"

namespace Tamsel::Scripts {
class Communicator;
}

namespace Tamsel::UI::Scripts {

class CheatMenu final : public Tamsel::Scripts::ModifiedSingleton<CheatMenu> {
 public:
  /// Scene data: the menu window, hidden at first.
  engine::Handle<engine::GameObject> CheatMenuGO;

  /// Toggles the menu: the first call shows it, the next hides it.
  void Activate();
  bool IsActive() const { return _active; }

  /// Whether a level is being played now.
  bool LevelPlaying() const { return _levelPlaying; }
  /// The hub's win or loss, only while a level is being played; otherwise nothing.
  void WinLevel();
  void LoseLevel();
  /// Opens the large leaderboard with its sample list, or closes it when its rows are shown
  /// (they slide out, and the panel goes once they are hidden).
  void ToggleLeaderBoard();
  /// Opens the small leaderboard with its sample list, or closes it at once.
  void ToggleSmallLeaderboard();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGameStart() { _levelPlaying = true; }
  void OnGameEnd() { _levelPlaying = false; }
  engine::Routine HideLeaderBoardPanel();

  bool _active = false;
  bool _levelPlaying = false;
  engine::Handle<Tamsel::Scripts::Communicator> _hub;
};

}  // namespace Tamsel::UI::Scripts
