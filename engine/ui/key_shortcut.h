#pragma once
// Keys and gamepad buttons that act as a tap on the UI element they sit on: when one of them
// goes down, the element gets a tap at its centre, but only if it is the top-most target there
// (see UiSystem::TapIfOnTop). So a shortcut works exactly while a player could tap the
// element: not while it is hidden, covered by another panel or by the pause overlay.
//
// Checked in Update, after the frame's input.

#include <initializer_list>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/keys.h"

namespace engine {

class KeyShortcut : public Component {
 public:
  void SetKeys(std::initializer_list<Key> keys) { _keys.assign(keys); }
  void SetGamepadButtons(std::initializer_list<GamepadButton> buttons) { _buttons.assign(buttons); }
  const std::vector<Key>& Keys() const { return _keys; }
  const std::vector<GamepadButton>& GamepadButtons() const { return _buttons; }

 protected:
  void Update() override;

 private:
  std::vector<Key> _keys;
  std::vector<GamepadButton> _buttons;
};

}  // namespace engine
