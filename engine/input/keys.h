#pragma once
// The keys, mouse buttons and touch phases the game can read. The window maps its platform's
// codes onto these; nothing else knows the platform's codes.

#include <cstddef>

namespace engine {

enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Enter, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Count
};
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

/// Primary (0), secondary (1) and middle (2), as the index the game passes around.
enum class MouseButton { Left = 0, Right = 1, Middle = 2, Count };
inline constexpr size_t kMouseButtonCount = static_cast<size_t>(MouseButton::Count);

/// A gamepad's buttons the game reads, by position: South is the bottom face button (A on most
/// pads), East the right one, West the left one, North the top one.
enum class GamepadButton { South, East, West, North, Start, Back, Count };
inline constexpr size_t kGamepadButtonCount = static_cast<size_t>(GamepadButton::Count);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// The pointer id of the mouse's primary button; touches use their finger id (0 and up).
inline constexpr int kMousePointerId = -1;

}  // namespace engine
