/*
 * Turns SDL events into calls on the engine's InputSystem. Handle takes one event at a time and
 * feeds it on, with pointer positions flipped from SDL's top-left origin to drawable pixels
 * counted up from the bottom edge. The same events open and close the single gamepad, whose handle
 * and instance id are kept as a pair; FeedGamepad and Rumble work on that handle and return at
 * once while there is none. The stick is polled, so FeedGamepad runs after the frame's events,
 * when a gamepad just plugged in or pulled out is accounted for.
 */
#include "render/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace render {

namespace {

using engine::Key;

// The codes SdlFromKey tries for keys outside the letter, digit and F-key runs. A key added to
// MapKey's switch needs an entry here too, or its way back gives 0. SDLK_KP_ENTER is left out, so
// Key::Enter goes back to SDLK_RETURN.
constexpr SDL_Keycode kNamedKeys[] = {SDLK_UP,     SDLK_DOWN,   SDLK_LEFT,  SDLK_RIGHT,     SDLK_SPACE, SDLK_RETURN,
                                      SDLK_ESCAPE, SDLK_TAB,    SDLK_BACKSPACE, SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,
                                      SDLK_RCTRL,  SDLK_LALT,   SDLK_RALT};

// The three runs are mapped by offset, so Key must keep its letters, digits and F-keys
// consecutive, as SDL does: SDLK_c is SDLK_a + 2 and becomes Key::A + 2.
Key MapKey(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::None;
  }
}

// Writes `out` only when it returns true; Handle passes an uninitialised variable and must check
// the result before using it.
bool MapButton(Uint8 button, engine::MouseButton& out) {
  switch (button) {
    case SDL_BUTTON_LEFT: out = engine::MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = engine::MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = engine::MouseButton::Middle; return true;
    default: return false;
  }
}

bool MapGamepadButton(Uint8 button, engine::GamepadButton& out) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: out = engine::GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = engine::GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = engine::GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = engine::GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_START: out = engine::GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = engine::GamepadButton::Back; return true;
    default: return false;
  }
}

}  // namespace

engine::Key KeyFromSdl(int32_t keycode) { return MapKey(keycode); }

int32_t SdlFromKey(engine::Key key) {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return SDLK_a + (k - static_cast<int>(Key::A));
  if (key >= Key::Digit0 && key <= Key::Digit9) return SDLK_0 + (k - static_cast<int>(Key::Digit0));
  if (key >= Key::F1 && key <= Key::F12) return SDLK_F1 + (k - static_cast<int>(Key::F1));
  // Searching through MapKey itself keeps the two directions in agreement. Key::None matches no
  // entry and falls through to 0.
  for (SDL_Keycode code : kNamedKeys)
    if (MapKey(code) == key) return code;
  return 0;
}

SdlInput::~SdlInput() {
  if (_gamepad != nullptr) SDL_GameControllerClose(_gamepad);
}

// Gives a finger its small index, or -1 for an unknown one when not allocating. With 0 and 1 down,
// lifting 0 frees it, so the next finger gets 0 while the other stays 1.
int SdlInput::FingerIndex(int64_t fingerId, bool allocate) {
  auto it = _fingers.find(fingerId);
  if (it != _fingers.end()) return it->second;
  if (!allocate) return -1;
  // The lowest index not in use, as a phone numbers its touches.
  int index = 0;
  while (std::any_of(_fingers.begin(), _fingers.end(), [index](const auto& f) { return f.second == index; })) ++index;
  _fingers.emplace(fingerId, index);
  return index;
}

void SdlInput::Handle(const SDL_Event& event, bool uiCaptured, engine::InputSystem& input, int drawableWidth,
                      int drawableHeight, float pixelsPerPoint) {
  const float height = static_cast<float>(drawableHeight);
  // With 2 pixels per point and a drawable 1440 high, the window point (50, 100) becomes (100,
  // 1240).
  auto mousePixels = [&](int x, int y) {
    return engine::Vec2(static_cast<float>(x) * pixelsPerPoint, height - static_cast<float>(y) * pixelsPerPoint);
  };
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL repeats the key-down event while a key is held; the game gets just the first.
      if (event.key.repeat != 0) break;
      const Key key = KeyFromSdl(event.key.keysym.sym);
      const bool pressed = event.type == SDL_KEYDOWN;
      // A key pressed under the UI still sends its release, so InputSystem can get a release with
      // no press before it.
      if (key != Key::None && !(pressed && uiCaptured)) input.FeedKey(key, pressed);
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches, marked with this id; passing them on would
      // feed one touch twice.
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // the touch itself is fed below
      input.FeedMousePosition(mousePixels(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      engine::MouseButton button;
      if (!MapButton(event.button.button, button)) break;
      const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
      if (pressed && uiCaptured) break;
      // The position goes first, so that the button change happens where the event says even if no
      // motion event led there.
      input.FeedMousePosition(mousePixels(event.button.x, event.button.y));
      input.FeedMouseButton(button, pressed);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool down = event.type == SDL_FINGERDOWN;
      // Only a finger going down may claim an index; motion or lifting of an unknown finger gives
      // -1 and is dropped.
      const int finger = FingerIndex(event.tfinger.fingerId, down);
      if (finger < 0) break;
      // Finger positions are fractions of the window, from its top-left corner.
      const engine::Vec2 position(event.tfinger.x * static_cast<float>(drawableWidth), height * (1.0f - event.tfinger.y));
      const engine::TouchPhase phase = down ? engine::TouchPhase::Began
                                       : event.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                                    : engine::TouchPhase::Moved;
      input.FeedTouch(finger, phase, position);
      // Freed after the Ended phase is fed, which still needs the index.
      if (event.type == SDL_FINGERUP) _fingers.erase(event.tfinger.fingerId);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (event.cbutton.which != _gamepadId) break;
      engine::GamepadButton button;
      if (!MapGamepadButton(event.cbutton.button, button)) break;
      input.FeedGamepadButton(button, event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED)
        input.FeedFocusLost();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (_gamepad == nullptr) {
        // In this event `which` is a device index, while button and removal events carry an
        // instance id. The id is therefore asked from the opened gamepad.
        _gamepad = SDL_GameControllerOpen(event.cdevice.which);
        if (_gamepad != nullptr) {
          _gamepadId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(_gamepad));
          engine::Log::Info("window: gamepad ", SDL_GameControllerName(_gamepad));
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (_gamepad != nullptr && event.cdevice.which == _gamepadId) {
        SDL_GameControllerClose(_gamepad);
        _gamepad = nullptr;
        _gamepadId = -1;
        // FeedGamepad stops feeding once the handle is null, so without this the last tilt would
        // stay in force.
        input.FeedGamepadStick({0.0f, 0.0f});
      }
      break;
    default: break;
  }
}

void SdlInput::FeedGamepad(engine::InputSystem& input) {
  if (_gamepad == nullptr) return;
  auto axis = [&](SDL_GameControllerAxis a) {
    return static_cast<float>(SDL_GameControllerGetAxis(_gamepad, a)) / 32767.0f;
  };
  // SDL's y grows downwards; the game's stick grows away from the player. The dead zone is the
  // joystick's business; here the tilt only gets its length capped at 1.
  engine::Vec2 stick(axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY));
  const float length = glm::length(stick);
  // A corner tilt of (1, 1) has length 1.41 and becomes (0.71, 0.71). Shorter tilts keep their
  // length, and a centred stick is never divided by zero.
  if (length > 1.0f) stick /= length;
  input.FeedGamepadStick(stick);
}

void SdlInput::Rumble(float lowFrequency, float highFrequency, int milliseconds) {
  // A negative duration would turn into a huge one in the cast to Uint32 below.
  if (_gamepad == nullptr || milliseconds <= 0) return;
  // Clamped before the cast, since a float outside Uint16's range has no defined conversion; 0.5
  // gives 32767.
  auto level = [](float strength) { return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f); };
  SDL_GameControllerRumble(_gamepad, level(lowFrequency), level(highFrequency), static_cast<Uint32>(milliseconds));
}

}  // namespace render
