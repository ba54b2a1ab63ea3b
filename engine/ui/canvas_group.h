#pragma once
// Settings shared by every UI element on and below its object: an alpha that multiplies theirs,
// whether their buttons can be used, and whether they catch the pointer at all. Groups nest:
// alphas multiply and the flags combine with "and", up to a group that ignores its parents.

#include "engine/core/component.h"
#include "engine/motion/tween_targets.h"

namespace engine {

class GameObject;

/// The combined effect of every enabled group on and above an object.
struct CanvasGroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class CanvasGroup : public Component, public Fadeable {
 public:
  /// In [0, 1].
  float Alpha() const override { return _alpha; }
  void SetAlpha(float alpha) override;
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  bool BlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { _blocksRaycasts = blocks; }
  /// Groups above this one have no effect on the elements below it.
  bool IgnoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool ignore) { _ignoreParentGroups = ignore; }

  /// What the enabled groups on `object` and above it make of it. Cost: one walk to the root.
  static CanvasGroupState StateFor(const GameObject& object);
  /// `parent` combined with the enabled groups on `object` itself.
  static CanvasGroupState Combine(const CanvasGroupState& parent, const GameObject& object);

 private:
  float _alpha = 1.0f;
  bool _interactable = true;
  bool _blocksRaycasts = true;
  bool _ignoreParentGroups = false;
};

}  // namespace engine
