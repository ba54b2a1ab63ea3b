#include "framework/ui/cheat_menu.h"

namespace Tamsel::UI::Scripts {

void CheatMenu::Activate() {
  _active = !_active;
  if (engine::GameObject* window = CheatMenuGO.Get()) window->SetActive(_active);
}

}  // namespace Tamsel::UI::Scripts
