/*
 * Switches whole screens on and off in answer to the hub's events. Start looks up the child
 * screens and subscribes the handlers, while the end screens come from SetEndScreens and must be
 * set before the first win or loss to appear. A screen that is not set is skipped silently.
 */
#include "framework/ui/ui_manager.h"

#include "framework/flow/communicator.h"

namespace Tamsel::UI::Scripts {

void UIManager::SetEndScreens(engine::GameObject* winScreen, engine::GameObject* adsWinScreen,
                              engine::GameObject* loseScreen, engine::GameObject* adsLoseScreen) {
  _winScreen = winScreen;
  _adsWinScreen = adsWinScreen;
  _loseScreen = loseScreen;
  _adsLoseScreen = adsLoseScreen;
}

void UIManager::Initialize(std::function<bool()> shouldShowWinLoseReward) {
  _shouldShowWinLooseReward = std::move(shouldShowWinLoseReward);
}

void UIManager::Awake() { Instance = this; }

void UIManager::Start() {
  _inGameScreen = GetComponentInChildren<InGameScreen>(true);
  _tapToStart = GetComponentInChildren<TapToStart>(true);
  // With events off the screens have still been looked up, so SetProgress keeps working while
  // nothing switches them.
  if (!EnableUIEvents) return;
  auto& hub = Tamsel::Scripts::Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &UIManager::OnGameStart);
  hub.OnGameEnd.Subscribe(this, &UIManager::OnGameEnd);
  hub.OnLevelPrefabLoad.Subscribe(this, &UIManager::OnLevelPrefabLoad);
  hub.OnWin.Subscribe(this, &UIManager::OnWin);
  hub.OnLoose.Subscribe(this, &UIManager::OnLose);
  hub.OnRestart.Subscribe(this, &UIManager::OnRestart);
}

void UIManager::SetActive(const engine::Handle<engine::GameObject>& screen, bool active) {
  if (engine::GameObject* object = screen.Get()) object->SetActive(active);
}

// Leaves the lose screens alone; a panel carrying LoseScreenTimer closes itself after asking for
// the restart.
void UIManager::OnLevelPrefabLoad() {
  SetActive(_tapToStart, true);
  SetActive(_winScreen, false);
  SetActive(_adsWinScreen, false);
}

void UIManager::OnGameStart() {
  SetActive(_tapToStart, false);
  SetActive(_inGameScreen, true);
}

void UIManager::OnGameEnd() { SetActive(_inGameScreen, false); }

// The variant is chosen at the moment of the win, and one end screen is shown, not both. The
// in-game screen is left to OnGameEnd.
void UIManager::OnWin() { SetActive(ShowAdVariant() ? _adsWinScreen : _winScreen, true); }

void UIManager::OnLose() {
  // Hidden here as well, so a loss does not depend on OnGameEnd having come first.
  SetActive(_inGameScreen, false);
  SetActive(ShowAdVariant() ? _adsLoseScreen : _loseScreen, true);
}

void UIManager::OnRestart() { SetActive(_tapToStart, true); }

// Sets only the target, which the bar approaches over the following frames. The value is dropped
// when the screen or its bar is missing, and lost if the bar is enabled afterwards, since that
// resets it to 0.
void UIManager::SetProgress(float value) {
  if (InGameScreen* screen = _inGameScreen.Get())
    if (ProgressBar* bar = screen->ProgressBar.Get()) bar->SetProgress(value);
}

}  // namespace Tamsel::UI::Scripts
