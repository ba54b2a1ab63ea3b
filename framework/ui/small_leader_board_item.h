#pragma once
// One row of the small leaderboard: a name, at full opacity and a larger scale while it shows
// the local player, dimmed otherwise. Setting the same player row again keeps its highlight
// running instead of restarting it.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

class SmallLeaderBoardItem final : public engine::Component {
 public:
  static constexpr float kPlayerAlpha = 1.0f, kOtherAlpha = 0.5f;
  static constexpr float kPlayerScale = 1.2f, kOtherScale = 1.0f;
  static constexpr float kHighlightSeconds = 0.5f;

  /// Scene data: the name label.
  void SetNameLabel(engine::Text* name) { _name = name; }

  void Set(const std::string& playerName, bool isPlayer);
  bool IsPlayer() const { return _isPlayer; }

 protected:
  /// Finds the row's own canvas group.
  void Awake() override;

 private:
  engine::Handle<engine::Text> _name;
  bool _isPlayer = false;
  engine::Handle<engine::CanvasGroup> _canvasGroup;
};

}  // namespace Tamsel::UI::Scripts
