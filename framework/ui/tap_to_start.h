#pragma once
// The start screen: shows the level number and starts the level on a press anywhere on its
// area (its object carries a raycast target covering the screen).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_handlers.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class TapToStart final : public engine::Component, public engine::PointerDownHandler {
 public:
  /// Scene data: the level label.
  void SetLevelNumberLabel(engine::Text* label) { _levelNumber = label; }

  /// Starts the level; the screen manager hides this screen during the call.
  void OnPointerDown(const engine::PointerEventData& data) override;

 protected:
  /// Each time the screen is shown, and before its first frame: the level label.
  void OnEnable() override;
  void Start() override;

 private:
  void ShowLevel();
  engine::Handle<engine::Text> _levelNumber;
};

}  // namespace Tamsel::UI::Scripts
