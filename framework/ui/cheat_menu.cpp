/*
 * Carries out the cheat controls by calling the hub and the two leaderboards. The hub's start and
 * end events keep a playing flag, and that flag gates the win and loss calls. The boards are
 * looked up on each use, so one that is absent turns the call into nothing.
 */
#include "framework/ui/cheat_menu.h"

#include "engine/core/runtime.h"
#include "framework/flow/communicator.h"
#include "framework/ui/leader_board.h"
#include "framework/ui/small_leaderboard.h"

namespace Tamsel::UI::Scripts {

using Tamsel::Scripts::Communicator;

void CheatMenu::Awake() {
  // The hub of the scene comes before the interface; without one no level is ever played and
  // the win and loss cheats stay idle.
  Communicator* hub = engine::FindObjectOfType<Communicator>(true);
  _hub = hub;
  if (hub == nullptr) return;
  hub->OnGameStart.Subscribe(this, &CheatMenu::OnGameStart);
  hub->OnGameEnd.Subscribe(this, &CheatMenu::OnGameEnd);
}

void CheatMenu::OnDestroy() {
  // The handle reads null once the hub is gone, so events are dropped only from a living hub.
  if (Communicator* hub = _hub.Get()) {
    hub->OnGameStart.Unsubscribe(this, &CheatMenu::OnGameStart);
    hub->OnGameEnd.Unsubscribe(this, &CheatMenu::OnGameEnd);
  }
}

void CheatMenu::Activate() {
  _active = !_active;
  if (engine::GameObject* window = CheatMenuGO.Get()) window->SetActive(_active);
}

void CheatMenu::WinLevel() {
  Communicator* hub = _hub.Get();
  if (hub != nullptr && _levelPlaying) hub->Win();
}

void CheatMenu::LoseLevel() {
  Communicator* hub = _hub.Get();
  if (hub != nullptr && _levelPlaying) hub->Lose();
}

void CheatMenu::ToggleLeaderBoard() {
  auto* board = engine::FindObjectOfType<LeaderBoard>(true);
  if (board == nullptr) return;
  engine::GameObject& panel = board->gameObject();
  // The rows decide, not the panel: an active panel whose rows are all hidden counts as closed and
  // is opened.
  bool shown = false;
  if (panel.ActiveSelf())
    for (const auto& row : board->Items()) shown = shown || (row && row->gameObject().ActiveSelf());
  if (shown) {
    board->Close();
    StartCoroutine(HideLeaderBoardPanel());
    return;
  }
  panel.SetActive(true);
  board->TestShow();
}

engine::Routine CheatMenu::HideLeaderBoardPanel() {
  // The board's own Close started an equal wait, so the extra frame below lets that one finish
  // first, whichever resumes earlier.
  co_await engine::WaitForSeconds(LeaderBoard::kHideAfterSeconds);
  co_await engine::NextFrame();  // after the board has hidden its rows
  // Looked up again because the board may have been destroyed during the wait.
  auto* board = engine::FindObjectOfType<LeaderBoard>(true);
  if (board == nullptr) co_return;
  // Opened again in the meantime: it stays.
  for (const auto& row : board->Items())
    if (row && row->gameObject().ActiveSelf()) co_return;
  board->gameObject().SetActive(false);
}

void CheatMenu::ToggleSmallLeaderboard() {
  auto* board = engine::FindObjectOfType<SmallLeaderboard>(true);
  if (board == nullptr) return;
  engine::GameObject& panel = board->gameObject();
  if (panel.ActiveSelf()) {
    board->Close();
    panel.SetActive(false);
  } else {
    panel.SetActive(true);
    board->TestSet();
  }
}

}  // namespace Tamsel::UI::Scripts
