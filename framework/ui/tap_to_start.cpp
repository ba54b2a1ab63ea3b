/*
 * Passes a press to the hub whatever its pointer data, and writes the level label on enabling and
 * again at Start, which catches a number changed in between.
 */
#include "framework/ui/tap_to_start.h"

#include "framework/flow/communicator.h"
#include "framework/ui/level_label.h"

namespace Tamsel::UI::Scripts {

void TapToStart::OnPointerDown(const engine::PointerEventData&) { Tamsel::Scripts::Communicator::Instance().StartLevel(); }

void TapToStart::OnEnable() { ShowLevel(); }

void TapToStart::Start() { ShowLevel(); }

void TapToStart::ShowLevel() {
  if (engine::Text* label = _levelNumber.Get()) label->SetText(LevelLabelText());
}

}  // namespace Tamsel::UI::Scripts
