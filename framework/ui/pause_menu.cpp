/*
 * Turns key presses and a lost focus into Pause and Resume, which switch the overlay, the
 * runtime's pause and the title's pulse together. `_paused` records whether this menu holds the
 * pause, so a repeated call neither starts a second pulse nor releases the runtime twice.
 */
#include "framework/ui/pause_menu.h"

#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/motion/tween.h"
#include "framework/ui/settings_menu.h"

namespace Tamsel::UI::Scripts {

void PauseMenu::SetParts(engine::GameObject* overlay, engine::GameObject* settingsPanel, engine::GameObject* title) {
  _overlay = overlay;
  _settingsPanel = settingsPanel;
  _title = title;
}

void PauseMenu::Awake() {
  Instance = this;
  PauseOnFocusLoss = !engine::Runtime::Current().Options().simulatedClock;
  SettingsMenu::ApplyStored();
}

void PauseMenu::Update() {
  const engine::InputSystem& in = engine::InputSystem::Get();
  const bool toggle = in.KeyDown(engine::Key::Escape) || in.GamepadDown(engine::GamepadButton::Start);
  // The toggle wins over a focus loss in the same frame, so a Resume is not undone at once by
  // Pause.
  if (toggle) {
    if (_paused)
      Resume();
    else
      Pause();
  } else if (in.FocusLost() && PauseOnFocusLoss) {
    Pause();
  }
}

void PauseMenu::Pause() {
  // Shown before the check, so a second Pause still brings the overlay up; the steps after it run
  // once per pause.
  if (engine::GameObject* overlay = _overlay.Get()) overlay->SetActive(true);
  if (_paused) return;
  _paused = true;
  engine::Runtime::Current().SetPaused(true);
  if (engine::GameObject* title = _title.Get())
    engine::Tween::Scale(title->transform(), kPulseScale, kPulseSeconds)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetIgnoreTimeScale();
}

void PauseMenu::Resume() {
  // The panels are closed even when the game is not paused.
  CloseSettings();
  if (engine::GameObject* overlay = _overlay.Get()) overlay->SetActive(false);
  if (!_paused) return;
  _paused = false;
  engine::Runtime::Current().SetPaused(false);
  if (engine::GameObject* title = _title.Get()) {
    // The pulse loops without end, so it must be killed here. That leaves the title somewhere
    // between 1 and 1.08, hence the reset.
    engine::Tween::Kill(title->transform());
    title->transform().SetLocalScale(engine::Vec3(1.0f));
  }
}

void PauseMenu::OpenSettings() {
  if (engine::GameObject* panel = _settingsPanel.Get()) panel->SetActive(true);
}

void PauseMenu::CloseSettings() {
  if (engine::GameObject* panel = _settingsPanel.Get()) panel->SetActive(false);
}

void PauseMenu::Quit() { engine::Runtime::Current().RequestQuit(); }

void PauseMenu::OnDestroy() {
  // Releases only a pause this menu made, and only while a runtime still exists, as at shutdown it
  // may already be gone.
  if (_paused && engine::Runtime::Exists()) engine::Runtime::Current().SetPaused(false);
  _paused = false;
}

}  // namespace Tamsel::UI::Scripts
