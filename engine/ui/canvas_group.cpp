/*
 * Combines the canvas groups above and on an object into one alpha and two flags; StateFor
 * recurses up to the root first, and Combine then applies each level on the way back down.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

// NaN and infinities become 1, fully opaque.
void CanvasGroup::SetAlpha(float alpha) { _alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f; }

CanvasGroupState CanvasGroup::Combine(const CanvasGroupState& parent, const GameObject& object) {
  CanvasGroupState state = parent;
  for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
    if (!group->Enabled()) continue;
    // Comes before this group's own values, which still apply; it also discards groups handled
    // earlier on the same object.
    if (group->_ignoreParentGroups) state = {};
    state.alpha *= group->_alpha;
    state.interactable = state.interactable && group->_interactable;
    state.blocksRaycasts = state.blocksRaycasts && group->_blocksRaycasts;
  }
  return state;
}

CanvasGroupState CanvasGroup::StateFor(const GameObject& object) {
  // From the root down, on the stack: asked every frame by buttons.
  const Transform* parent = object.transform().Parent();
  return Combine(parent != nullptr ? StateFor(parent->gameObject()) : CanvasGroupState{}, object);
}

}  // namespace engine
