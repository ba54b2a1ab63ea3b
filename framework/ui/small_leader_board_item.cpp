/*
 * Writes the name at once and tweens opacity and scale towards the player's or the others' values.
 * The flag from the previous call decides whether running tweens are kept or killed first.
 */
#include "framework/ui/small_leader_board_item.h"

#include "engine/core/game_object.h"
#include "engine/motion/tween.h"

namespace Tamsel::UI::Scripts {

void SmallLeaderBoardItem::Awake() { _canvasGroup = GetComponent<engine::CanvasGroup>(); }

void SmallLeaderBoardItem::Set(const std::string& playerName, bool isPlayer) {
  if (engine::Text* label = _name.Get()) label->SetText(playerName);
  // The name is already updated here, so a renamed player row keeps its highlight.
  if (_isPlayer && isPlayer) return;
  if (_isPlayer && !isPlayer) {
    // The highlight's fade and scale both run on the row's object.
    engine::Tween::Kill(transform());
    if (engine::CanvasGroup* group = _canvasGroup.Get()) engine::Tween::Kill(*group);
  }
  // No early return for other players: the flag starts false, so a row's first Set must still
  // reach the tweens to be dimmed.
  _isPlayer = isPlayer;
  if (engine::CanvasGroup* group = _canvasGroup.Get())
    engine::Tween::Fade(*group, isPlayer ? kPlayerAlpha : kOtherAlpha, kHighlightSeconds);
  engine::Tween::Scale(transform(), isPlayer ? kPlayerScale : kOtherScale, kHighlightSeconds);
}

}  // namespace Tamsel::UI::Scripts
