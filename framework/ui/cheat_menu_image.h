#pragma once
// The invisible tap area that opens the cheat menu: a burst of `_clickAmount` taps, each within
// the burst window of the latest one, toggles the menu. Taps are stamped with the real time
// since start; the window is measured back from the latest tap, so taps are dropped only when a
// newer one comes. The watcher looks once per frame, at the end of the frame.
//
// Sits on a UI element that catches the pointer (an image with alpha 0 does).

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/pointer_handlers.h"
#include "framework/ui/cheat_menu.h"

namespace Tamsel::UI::Scripts {

class CheatMenuImage final : public engine::Component, public engine::PointerClickHandler {
 public:
  /// Seconds before the latest tap within which the taps of a burst must lie (strictly).
  static constexpr float kBurstWindow = 1.5f;
  static constexpr int32_t kDefaultClickAmount = 5;

  /// Scene data: whether the watcher runs at all; the taps of a burst; the menu (when not set,
  /// the one CheatMenu::Instance() finds).
  bool _activateCheatMenu = true;
  int32_t _clickAmount = kDefaultClickAmount;
  engine::Handle<CheatMenu> _cheatMenu;

  /// Records a tap at the current real time.
  void OnPointerClick(const engine::PointerEventData& data) override;
  /// Records a tap at `time` (real seconds since start).
  void RecordClick(float time) { _clickTime.push_back(time); }
  const std::vector<float>& ClickTimes() const { return _clickTime; }

 protected:
  /// Starts the watcher when it is on.
  void Start() override;

 private:
  engine::Routine CheatMenuWatcher();

  std::vector<float> _clickTime;
};

}  // namespace Tamsel::UI::Scripts
