#pragma once
// The pause: Escape or a gamepad's Start toggles it, and the window losing the focus (or being
// minimised) pauses. Paused, game time stands still (Runtime::SetPaused): the level, its
// routines, tweens and end-screen timers wait, while the overlay's own UI keeps moving. The
// overlay covers the screen, so nothing of the game below it can be tapped; it offers Resume,
// Settings and Quit. Resuming goes on exactly where the game stopped.
//
// Reached through PauseMenu::Instance. The player's settings are applied when it wakes.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace Tamsel::UI::Scripts {

class PauseMenu final : public engine::Component {
 public:
  static inline engine::Handle<PauseMenu> Instance;

  /// Scene data: the overlay and the settings panel, both inactive when the scene loads, and
  /// the overlay's title, which pulses on unscaled time while the game stands still.
  void SetParts(engine::GameObject* overlay, engine::GameObject* settingsPanel, engine::GameObject* title);
  static constexpr float kPulseScale = 1.08f;
  static constexpr float kPulseSeconds = 0.6f;

  /// Whether losing the focus pauses. Off by default on the simulated clock, whose runs (tests,
  /// screenshots, the headless demo) must not depend on where the desktop's focus is.
  bool PauseOnFocusLoss = true;

  void Pause();
  void Resume();
  bool IsPaused() const { return _paused; }
  void OpenSettings();
  void CloseSettings();
  /// Ends the program at the end of this frame.
  void Quit();

 protected:
  void Awake() override;
  /// After the frame's input: Escape and Start toggle, a focus loss pauses.
  void Update() override;
  /// A pause never outlives its menu (a scene reload while paused).
  void OnDestroy() override;

 private:
  engine::Handle<engine::GameObject> _overlay;
  engine::Handle<engine::GameObject> _settingsPanel;
  engine::Handle<engine::GameObject> _title;
  bool _paused = false;
};

}  // namespace Tamsel::UI::Scripts
