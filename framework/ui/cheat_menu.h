#pragma once
// The hidden cheat menu: a window whose controls are scene data; this only shows and hides it.
// Reached through CheatMenu::Instance() (found in the scene, or made on first use).

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "framework/flow/modified_singleton.h"

namespace Tamsel::UI::Scripts {

class CheatMenu final : public Tamsel::Scripts::ModifiedSingleton<CheatMenu> {
 public:
  /// Scene data: the menu window, hidden at first.
  engine::Handle<engine::GameObject> CheatMenuGO;

  /// Toggles the menu: the first call shows it, the next hides it.
  void Activate();
  bool IsActive() const { return _active; }

 private:
  bool _active = false;
};

}  // namespace Tamsel::UI::Scripts
