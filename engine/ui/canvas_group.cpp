#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) { _alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f; }

CanvasGroupState CanvasGroup::Combine(const CanvasGroupState& parent, const GameObject& object) {
  CanvasGroupState state = parent;
  for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
    if (!group->Enabled()) continue;
    if (group->_ignoreParentGroups) state = {};
    state.alpha *= group->_alpha;
    state.interactable = state.interactable && group->_interactable;
    state.blocksRaycasts = state.blocksRaycasts && group->_blocksRaycasts;
  }
  return state;
}

CanvasGroupState CanvasGroup::StateFor(const GameObject& object) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) chain.push_back(&t->gameObject());
  CanvasGroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = Combine(state, **it);
  return state;
}

}  // namespace engine
