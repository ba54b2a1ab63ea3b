#pragma once
// Shorthands for reading the current runtime's input, for game code:
//   if (Input::GetKeyDown(Key::F1)) ...
//   if (Input::GetMouseButtonDown(1)) ...   // the secondary button
// The real time since start is Time::RealtimeSinceStartup() (engine/core/runtime.h).

#include <cstddef>

#include "engine/input/input_system.h"

namespace engine::Input {

inline bool GetKey(Key key) { return InputSystem::Get().KeyHeld(key); }
inline bool GetKeyDown(Key key) { return InputSystem::Get().KeyDown(key); }
inline bool GetKeyUp(Key key) { return InputSystem::Get().KeyUp(key); }

/// `button`: 0 primary, 1 secondary, 2 middle; any other value reads false.
inline bool GetMouseButton(int button) {
  return button >= 0 && button < static_cast<int>(kMouseButtonCount) &&
         InputSystem::Get().MouseHeld(static_cast<MouseButton>(button));
}
inline bool GetMouseButtonDown(int button) {
  return button >= 0 && button < static_cast<int>(kMouseButtonCount) &&
         InputSystem::Get().MouseDown(static_cast<MouseButton>(button));
}
inline bool GetMouseButtonUp(int button) {
  return button >= 0 && button < static_cast<int>(kMouseButtonCount) &&
         InputSystem::Get().MouseUp(static_cast<MouseButton>(button));
}
inline Vec2 MousePosition() { return InputSystem::Get().MousePosition(); }

inline size_t TouchCount() { return InputSystem::Get().Touches().size(); }
/// Precondition: index < TouchCount().
inline const Touch& GetTouch(size_t index) { return InputSystem::Get().Touches().at(index); }

}  // namespace engine::Input
