#pragma once
// The screen shown while a level is played: the level number and the progress bar below it.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "framework/ui/progress_bar.h"

namespace Tamsel::UI::Scripts {

class InGameScreen final : public engine::Component {
 public:
  /// The first active progress bar on or below this screen, found when the screen is created.
  engine::Handle<Tamsel::UI::Scripts::ProgressBar> ProgressBar;

  /// Scene data: the level label.
  void SetCurrentLevelLabel(engine::Text* label) { _currentLevel = label; }

 protected:
  void Awake() override;
  /// Each time the screen is shown: the level label.
  void OnEnable() override;

 private:
  engine::Handle<engine::Text> _currentLevel;
};

}  // namespace Tamsel::UI::Scripts
