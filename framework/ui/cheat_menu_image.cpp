/*
 * A tap only appends its time to a list; a looping routine trims that list and toggles the menu
 * when enough taps remain.
 */
#include "framework/ui/cheat_menu_image.h"

#include <algorithm>

#include "engine/core/runtime.h"

namespace Tamsel::UI::Scripts {

void CheatMenuImage::OnPointerClick(const engine::PointerEventData&) {
  RecordClick(static_cast<float>(engine::Time::RealtimeSinceStartup()));
}

void CheatMenuImage::Start() {
  if (_activateCheatMenu) StartCoroutine(CheatMenuWatcher());
}

engine::Routine CheatMenuImage::CheatMenuWatcher() {
  for (;;) {
    if (!_clickTime.empty()) {
      // With taps at 10.0, 10.5 and 11.5 the cut-off is 10.0, and the first tap is dropped.
      const float cutOff = _clickTime.back() - kBurstWindow;
      std::erase_if(_clickTime, [cutOff](float t) { return !(t > cutOff); });
    }
    if (static_cast<int32_t>(_clickTime.size()) >= _clickAmount) {
      // Emptied so that one burst toggles once, not again on the next frame.
      _clickTime.clear();
      CheatMenu* menu = _cheatMenu.Get();
      if (menu == nullptr) menu = &CheatMenu::Instance();
      menu->Activate();
    }
    co_await engine::EndOfFrame();
  }
}

}  // namespace Tamsel::UI::Scripts
