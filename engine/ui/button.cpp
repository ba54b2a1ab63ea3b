/*
 * Turns pointer events into a pressed state, a tint and click events. A pointer going down is
 * remembered as the holder, and a click ends in Press, which code may also call directly.
 * Pressing, clicking and tinting ask IsInteractable afresh, so a change in a canvas group above
 * takes effect at once.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool Button::IsInteractable() const {
  return _interactable && IsActiveAndEnabled() && CanvasGroup::StateFor(gameObject()).interactable;
}

Graphic* Button::TargetGraphic() const {
  // Once a target was set, even to null, the object's own graphic is no longer consulted.
  if (_hasTarget) return _targetGraphic.Get();
  return GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic) {
  _hasTarget = true;
  _targetGraphic = graphic;
  if (graphic != nullptr) graphic->_tintedBy = this;
}

void Button::SetColors(Vec4 normal, Vec4 pressed, Vec4 disabled) {
  _normalColor = normal;
  _pressedColor = pressed;
  _disabledColor = disabled;
}

Vec4 Button::CurrentTint() const {
  if (!IsInteractable()) return _disabledColor;
  return _pressed ? _pressedColor : _normalColor;
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  // The system-wide event runs before the button's own bindings.
  if (auto* ui = Runtime::Current().FindService<UiSystem>()) ui->OnAnyButtonClick.Invoke();
  OnClick.Invoke();
  return true;
}

void Button::OnPointerDown(const PointerEventData& data) {
  if (!IsInteractable()) return;
  _pressed = true;
  _pressingPointer = data.pointerId;
}

void Button::OnPointerUp(const PointerEventData& data) {
  // Another finger lifting must not release the hold.
  if (data.pointerId == _pressingPointer) _pressed = false;
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

// Drops the hold, so the button does not come back pressed when enabled again.
void Button::OnDisable() { _pressed = false; }

}  // namespace engine
