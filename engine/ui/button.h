#pragma once
// A button: a click on it raises OnClick while it is interactable. Its target graphic (by
// default the graphic on its own object) shows it pressed while a pointer holds it, and greyed
// while it is not interactable.
//
// A button that is not interactable still catches the pointer (its graphic stays a raycast
// target): a tap on a greyed button does nothing at all, and nothing behind it gets the tap.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_handlers.h"

namespace engine {

class Graphic;

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  /// The click bindings, called in the order they were added.
  Event<> OnClick;

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  /// Interactable, enabled, active, and no canvas group above it turns interaction off.
  bool IsInteractable() const;
  /// A pointer pressed the button and has not let go, and the button is interactable.
  bool IsPressed() const { return _pressed && IsInteractable(); }

  /// The graphic on the button's own object unless another one was set.
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* graphic);

  // The tints of the target graphic (multiplied with its colour when drawn).
  Vec4 NormalColor() const { return _normalColor; }
  Vec4 PressedColor() const { return _pressedColor; }
  Vec4 DisabledColor() const { return _disabledColor; }
  void SetColors(Vec4 normal, Vec4 pressed, Vec4 disabled);
  Vec4 CurrentTint() const;

  /// What a completed tap on the button does, without a pointer: raises OnClick if the
  /// button is interactable. Returns whether it did.
  bool Press();

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerClick(const PointerEventData& data) override;

 protected:
  void OnDisable() override;

 private:
  bool _interactable = true;
  bool _pressed = false;
  int _pressingPointer = 0;
  bool _hasTarget = false;  // a target graphic was set explicitly
  Handle<Graphic> _targetGraphic;
  Vec4 _normalColor{1.0f};
  Vec4 _pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace engine
