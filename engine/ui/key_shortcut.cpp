/*
 * Turns a key or gamepad press into a tap at the centre of its element. Several keys going down in
 * one frame still give a single tap.
 */
#include "engine/ui/key_shortcut.h"

#include <algorithm>

#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void KeyShortcut::Update() {
  const InputSystem& in = InputSystem::Get();
  const bool pressed = std::any_of(_keys.begin(), _keys.end(), [&in](Key k) { return in.KeyDown(k); }) ||
                       std::any_of(_buttons.begin(), _buttons.end(), [&in](GamepadButton b) { return in.GamepadDown(b); });
  if (!pressed) return;
  UiSystem& ui = UiSystem::Get();
  // Layout is brought up to date first, since the tap point is computed from the rect.
  ui.UpdateLayout();
  ui.TapIfOnTop(gameObject(), UiSystem::ScreenCenter(RectTransform::Of(gameObject())));
}

}  // namespace engine
