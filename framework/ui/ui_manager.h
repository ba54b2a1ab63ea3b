#pragma once
// The screen manager: switches the full-screen panels with the game flow. The start screen while
// a level waits to be started, the in-game screen while it is played, the win or lose screen
// when it ends. It sits on the interface root; the start and in-game screens are below it,
// active or not. It never hides the lose screens: they close themselves.
//
// Reached through UIManager::Instance, set when it is created.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "framework/flow/hub_links.h"
#include "framework/ui/in_game_screen.h"
#include "framework/ui/tap_to_start.h"

namespace Tamsel::UI::Scripts {

class UIManager final : public engine::Component, public Tamsel::Scripts::IScreenManager {
 public:
  static inline engine::Handle<UIManager> Instance;

  /// Scene data: when false the manager subscribes to nothing and switches no screen by itself.
  bool EnableUIEvents = true;

  /// Scene data: the plain and the ad-reward variants of the end screens.
  void SetEndScreens(engine::GameObject* winScreen, engine::GameObject* adsWinScreen, engine::GameObject* loseScreen,
                     engine::GameObject* adsLoseScreen);

  /// The reward rule, given by the hub before its first frame: true selects the ad variants.
  void Initialize(std::function<bool()> shouldShowWinLoseReward) override;

  void OnGameStart();
  void OnGameEnd();
  void OnLevelPrefabLoad();
  void OnWin();
  /// Subscribed to the hub's OnLoose.
  void OnLose();
  void OnRestart();

  /// Sets the progress bar's target.
  void SetProgress(float value);

 protected:
  void Awake() override;
  /// Finds the two screens below it (inactive ones too), then subscribes to the hub.
  void Start() override;

 private:
  bool ShowAdVariant() const { return _shouldShowWinLooseReward && _shouldShowWinLooseReward(); }
  static void SetActive(const engine::Handle<engine::GameObject>& screen, bool active);
  template <class Screen>
  static void SetActive(const engine::Handle<Screen>& screen, bool active) {
    if (Screen* s = screen.Get()) s->gameObject().SetActive(active);
  }

  engine::Handle<engine::GameObject> _winScreen;
  engine::Handle<engine::GameObject> _adsWinScreen;
  engine::Handle<engine::GameObject> _loseScreen;
  engine::Handle<engine::GameObject> _adsLoseScreen;
  engine::Handle<InGameScreen> _inGameScreen;
  engine::Handle<TapToStart> _tapToStart;
  std::function<bool()> _shouldShowWinLooseReward;
};

}  // namespace Tamsel::UI::Scripts
