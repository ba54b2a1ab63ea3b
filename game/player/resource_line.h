#pragma once
// One counter row of the resource panel: the count of one resource in a number label. The row
// waits 400 units to the right of its place while its count is zero and slides in when the
// count becomes positive; every new count punches the number.
//
// Scene data: the row's rect is placed where it shows, and its number label sits on the row or
// below it, before the row wakes.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/level/game_types.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace UI::ResourcePanel {

class ResourceLine final : public engine::Component {
 public:
  /// How far to the right of its place a hidden row waits.
  static constexpr float kHiddenOffset = 400.0f;

  /// Scene data: which count this row shows.
  ResourceBehaviour::ResourceType ResourceType = ResourceBehaviour::ResourceType::Iron;

  /// Shows a new count: slides the row in (zero to positive) or out (positive to zero) and
  /// punches the number unless a punch is still running.
  void SetAmount(int amount);

  /// Where the row shows (its anchored position when it woke).
  engine::Vec3 StartPosition() const { return _startPosition; }
  bool IsPunchScaled() const { return _isPunchScaled; }

 protected:
  /// Finds the label and the rect, remembers the place and hides the row.
  void Awake() override;

 private:
  engine::Handle<engine::RectTransform> _lineTransform;
  int _lastAmount = 0;
  engine::Handle<engine::Text> _amount;
  engine::Vec3 _startPosition{0.0f};
  bool _isPunchScaled = false;
};

}  // namespace UI::ResourcePanel
