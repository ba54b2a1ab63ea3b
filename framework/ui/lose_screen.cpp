/*
 * The text is rebuilt on every enable, so it follows the level number; without a label nothing
 * happens.
 */
#include "framework/ui/lose_screen.h"

#include "framework/ui/level_label.h"

namespace Tamsel::UI::Scripts {

void LoseScreen::OnEnable() {
  if (engine::Text* label = _currentLevel.Get()) label->SetText(LevelLabelText());
}

}  // namespace Tamsel::UI::Scripts
