#pragma once
// SDL's input events into the engine's input: keys, the mouse (both buttons and the middle
// one), touches as pointers, the first gamepad's left stick and buttons, and the window losing
// the focus or being minimised. Also plays rumble on that gamepad.

#include <cstdint>
#include <map>

union SDL_Event;
struct _SDL_GameController;

#include "engine/input/keys.h"

namespace engine {
class InputSystem;
}

namespace render {

/// The game's key for an SDL key code (Key::None for keys the game doesn't know), and back
/// (0 for Key::None).
engine::Key KeyFromSdl(int32_t keycode);
int32_t SdlFromKey(engine::Key key);

class SdlInput {
 public:
  SdlInput() = default;
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// `uiCaptured`: ImGui is using this event (a developer window is under the pointer or has
  /// the keyboard), so presses don't reach the game; releases always do, so nothing sticks.
  /// `pixelsPerPoint`: drawable pixels per window coordinate.
  void Handle(const SDL_Event& event, bool uiCaptured, engine::InputSystem& input, int drawableWidth,
              int drawableHeight, float pixelsPerPoint);
  /// Reads the gamepad's stick once per frame, after the events.
  void FeedGamepad(engine::InputSystem& input);
  /// Rumble on the open gamepad: motor strengths in [0, 1] for `milliseconds`. Nothing
  /// happens without a gamepad.
  void Rumble(float lowFrequency, float highFrequency, int milliseconds);
  bool HasGamepad() const { return _gamepad != nullptr; }

 private:
  int FingerIndex(int64_t fingerId, bool allocate);

  _SDL_GameController* _gamepad = nullptr;
  int32_t _gamepadId = -1;
  std::map<int64_t, int> _fingers;  // SDL finger ids to the small ids the game sees
};

}  // namespace render
