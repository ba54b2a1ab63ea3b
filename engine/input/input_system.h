#pragma once
// Keyboard, mouse, touch and gamepad state of the current frame, and the stream of pointer
// events that the UI and the on-screen joystick share. One per Runtime (a service); game code
// reads it through the Input shorthands (input.h).
//
// Where input comes from:
//   - The window registers a feeder (AddFeeder). Feeders run at the start of Phase::Input, in
//     the order added, and call the Feed* methods with what the platform reported since the
//     last frame. (Calling Feed* from another Phase::Input handler works too.)
//   - Tests and the autoplay bot call the Queue* methods. Queued events are applied in the
//     Input phase of the next frame, after the feeders, or `delayFrames` frames after that.
// A key or button that was fed as pressed in frame N reads "down" for the rest of frame N and
// "held" until it is fed as released; "down" and "up" flags are cleared when frame N+1's input
// begins. Positions are in pixels of engine::Screen, origin bottom-left, y up.
//
// Pointers: the mouse's primary button (pointer id kMousePointerId) and every touch (its finger
// id) are pointers. Each pointer event goes at once, while it is being fed, to the pointer
// listeners in ascending priority. A listener returns true to claim a press (a Down event);
// the listeners after it then see the press as claimed. The UI (priority kUiPriority) claims
// presses that land on one of its raycast targets; the joystick (kJoystickPriority) only takes
// presses nobody claimed.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "engine/input/keys.h"

namespace engine {

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  /// Movement since the previous frame.
  Vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

struct PointerEvent {
  enum class Type { Down, Move, Up, Cancel };
  Type type = Type::Down;
  int pointerId = kMousePointerId;
  Vec2 position{0.0f};
  /// For a Down: a listener before this one has claimed the press.
  bool claimed = false;
};

/// One platform input as it was fed: what a recording keeps and a replay feeds again.
struct InputEvent {
  enum class Kind : uint8_t { Key, MouseButton, MousePosition, Touch, GamepadStick, GamepadButton, FocusLost };
  Kind kind = Kind::Key;
  /// The key, the mouse button, the touch's finger id or the gamepad button.
  int code = 0;
  /// Pressed (1) or released (0); for a touch, its TouchPhase.
  int value = 0;
  Vec2 position{0.0f};
  bool operator==(const InputEvent&) const = default;
};

class InputSystem : public Service {
 public:
  using Feeder = std::function<void(InputSystem&)>;
  /// Returns true to claim a Down event; the return value of other events is ignored.
  using PointerListener = std::function<bool(const PointerEvent&)>;
  static constexpr int kUiPriority = 0;
  static constexpr int kJoystickPriority = 100;

  explicit InputSystem(Runtime& runtime);
  ~InputSystem() override;

  /// The current runtime's input (created on first use).
  static InputSystem& Get();

  // State of this frame.
  bool KeyHeld(Key key) const { return _keyHeld[Index(key)]; }
  bool KeyDown(Key key) const { return _keyDown[Index(key)]; }
  bool KeyUp(Key key) const { return _keyUp[Index(key)]; }
  bool MouseHeld(MouseButton b) const { return _mouseHeld[Index(b)]; }
  bool MouseDown(MouseButton b) const { return _mouseDown[Index(b)]; }
  bool MouseUp(MouseButton b) const { return _mouseUp[Index(b)]; }
  Vec2 MousePosition() const { return _mousePosition; }
  /// Touches on the screen this frame; one that ended this frame is still listed (phase Ended
  /// or Canceled) until the next frame.
  const std::vector<Touch>& Touches() const { return _touches; }
  /// The left stick of the gamepad, +y up (away from the player): how far it is pushed, length
  /// at most 1, and 0 while its tilt is shorter than GamepadDeadZone() (sticks rarely rest at
  /// exactly 0).
  Vec2 GamepadLeftStick() const;
  float GamepadDeadZone() const { return _gamepadDeadZone; }
  /// Default 0.2.
  void SetGamepadDeadZone(float deadZone);
  bool GamepadHeld(GamepadButton b) const { return _padHeld[Index(b)]; }
  bool GamepadDown(GamepadButton b) const { return _padDown[Index(b)]; }
  /// The window lost the keyboard focus or was minimised in this frame.
  bool FocusLost() const { return _focusLost; }
  /// Whether the pointer is pressed, and where it is.
  bool PointerHeld(int pointerId) const;
  std::optional<Vec2> PointerPosition(int pointerId) const;

  // Feeding (the window, inside Phase::Input).
  void FeedKey(Key key, bool pressed);
  void FeedMouseButton(MouseButton button, bool pressed);
  void FeedMousePosition(Vec2 position);
  /// Began, Moved, Ended or Canceled (Stationary is what a touch becomes by itself).
  void FeedTouch(int fingerId, TouchPhase phase, Vec2 position);
  void FeedGamepadStick(Vec2 stick);
  void FeedGamepadButton(GamepadButton button, bool pressed);
  void FeedFocusLost();
  int AddFeeder(Feeder feeder);
  void RemoveFeeder(int id);
  /// The Feed* call that `event` describes.
  void Feed(const InputEvent& event);
  /// Sees every Feed* call as it is made, in order, before it is applied (empty: none).
  void SetObserver(std::function<void(const InputEvent&)> observer) { _observer = std::move(observer); }

  // Queued input for headless runs: applied in the Input phase `delayFrames` frames after the
  // next one. A pointer id of kMousePointerId drives the mouse (moving it, then its primary
  // button); any other id is a touch with that finger id.
  void QueueKey(Key key, bool pressed, int delayFrames = 0);
  /// Pressed in the next frame, released in the frame after it.
  void QueueKeyTap(Key key, int delayFrames = 0);
  void QueueMouseButton(MouseButton button, bool pressed, int delayFrames = 0);
  void QueuePointerDown(Vec2 position, int pointerId = kMousePointerId, int delayFrames = 0);
  void QueuePointerMove(Vec2 position, int pointerId = kMousePointerId, int delayFrames = 0);
  /// Releases the pointer where it is.
  void QueuePointerUp(int pointerId = kMousePointerId, int delayFrames = 0);
  /// Press and release at `position` within one frame: a click.
  void QueueTap(Vec2 position, int pointerId = kMousePointerId, int delayFrames = 0);
  void QueueGamepadStick(Vec2 stick, int delayFrames = 0);
  /// Pressed in the next frame, released in the frame after it.
  void QueueGamepadTap(GamepadButton button, int delayFrames = 0);
  void QueueFocusLost(int delayFrames = 0);
  size_t QueuedCount() const { return _queue.size(); }

  /// Returns an id for RemovePointerListener. Safe to add or remove while an event is out.
  int AddPointerListener(int priority, PointerListener listener);
  void RemovePointerListener(int id);

 private:
  struct Listener {
    int id;
    int priority;
    PointerListener fn;
    bool removed = false;
  };
  struct Queued {
    int64_t frame;  // the frame whose Input phase applies it
    std::function<void(InputSystem&)> apply;
  };

  template <class E>
  static size_t Index(E e) {
    return static_cast<size_t>(e);
  }
  void OnInputPhase();
  /// Clears the per-frame flags once a new frame has begun.
  void BeginFrameIfNew();
  void Queue(int delayFrames, std::function<void(InputSystem&)> apply);
  void Dispatch(PointerEvent event);
  Touch* FindTouch(int fingerId);

  Runtime& _runtime;
  int _phaseHandler = 0;
  int64_t _frame = -1;
  std::array<bool, kKeyCount> _keyHeld{}, _keyDown{}, _keyUp{};
  std::array<bool, kMouseButtonCount> _mouseHeld{}, _mouseDown{}, _mouseUp{};
  Vec2 _mousePosition{0.0f};
  std::vector<Touch> _touches;
  Vec2 _gamepadStick{0.0f};
  float _gamepadDeadZone = 0.2f;
  std::array<bool, kGamepadButtonCount> _padHeld{}, _padDown{};
  bool _focusLost = false;
  std::function<void(const InputEvent&)> _observer;
  std::vector<std::pair<int, Feeder>> _feeders;
  std::vector<Queued> _queue;
  std::vector<std::shared_ptr<Listener>> _listeners;
  int _nextId = 1;
};

}  // namespace engine
