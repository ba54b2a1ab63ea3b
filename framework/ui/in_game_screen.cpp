/*
 * Rereads the level text at every showing, so a reused screen is up to date, but looks up its
 * progress bar only once.
 */
#include "framework/ui/in_game_screen.h"

#include "engine/core/game_object.h"
#include "framework/ui/level_label.h"

namespace Tamsel::UI::Scripts {

void InGameScreen::Awake() { ProgressBar = GetComponentInChildren<Tamsel::UI::Scripts::ProgressBar>(); }

void InGameScreen::OnEnable() {
  if (engine::Text* label = _currentLevel.Get()) label->SetText(LevelLabelText());
}

}  // namespace Tamsel::UI::Scripts
