#pragma once
// Labels a lose panel with the level number each time it is shown.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class LoseScreen final : public engine::Component {
 public:
  /// Scene data: the level label.
  void SetCurrentLevelLabel(engine::Text* label) { _currentLevel = label; }

 protected:
  void OnEnable() override;

 private:
  engine::Handle<engine::Text> _currentLevel;
};

}  // namespace Tamsel::UI::Scripts
