#pragma once
// A label that shows another label's text, unmoved. The counters punch their number label on
// every change; the digits the player reads sit on a steady copy above it, and the punched label
// stays behind as a faint echo that swells and shakes, so the beat shows and the digits stay
// legible.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace content {

class SteadyLabel final : public engine::Component {
 public:
  /// Scene data: the label whose text is shown.
  engine::Handle<engine::Text> _source;

 protected:
  void LateUpdate() override;

 private:
  engine::CachedComponent<engine::Text> _own;
};

}  // namespace content
