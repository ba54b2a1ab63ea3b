/*
 * Turns reported key, mouse, touch and gamepad changes into state that can be read for a frame,
 * and into pointer events sent out while the change is being fed. Input reaches the Feed methods
 * by three routes: feeders call them, queued closures run them once their frame comes, and Feed
 * maps a recorded event onto them. Each calls BeginFrameIfNew before it changes state, so the
 * first input of a frame clears the last frame's flags. State is written before Dispatch, so a
 * listener that reads it sees the new values.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

namespace engine {

InputSystem::InputSystem(Runtime& runtime) : _runtime(runtime) {
  _phaseHandler = _runtime.AddPhaseHandler(Phase::Input, [this] { OnInputPhase(); });
}

// The handler captures this object, so it has to come off before the object is gone.
InputSystem::~InputSystem() { _runtime.RemovePhaseHandler(_phaseHandler); }

InputSystem& InputSystem::Get() { return Runtime::Current().GetService<InputSystem>(); }

// Runs its body once per frame count, however many Feed calls and handlers ask for it. Without the
// early return, a second feed in one frame would wipe the flags set by the first.
void InputSystem::BeginFrameIfNew() {
  const int64_t frame = _runtime.FrameCount();
  if (frame == _frame) return;
  _frame = frame;
  _keyDown.fill(false);
  _keyUp.fill(false);
  _mouseDown.fill(false);
  _mouseUp.fill(false);
  _padDown.fill(false);
  _focusLost = false;
  // Finished touches go before the loop below, which would otherwise turn them back into live
  // Stationary ones.
  std::erase_if(_touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0.0f);
  }
}

void InputSystem::OnInputPhase() {
  BeginFrameIfNew();
  const auto feeders = _feeders;  // a feeder may remove itself
  for (const auto& [id, feeder] : feeders) feeder(*this);

  const int64_t frame = _runtime.FrameCount();
  // Due entries are moved out before they run, so an apply that queues more input cannot upset the
  // walk over the queue. They keep the order they were queued in, which a press and release in one
  // frame depends on.
  std::vector<Queued> due;
  for (auto it = _queue.begin(); it != _queue.end();) {
    if (it->frame <= frame) {
      due.push_back(std::move(*it));
      it = _queue.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& q : due) q.apply(*this);
}

bool InputSystem::PointerHeld(int pointerId) const {
  if (pointerId == kMousePointerId) return MouseHeld(MouseButton::Left);
  for (const Touch& t : _touches)
    if (t.fingerId == pointerId) return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  return false;
}

// A touch that ended this frame still has a position here, though PointerHeld already reads false
// for it. The result is empty once the touch has been dropped, or if the id was never seen.
std::optional<Vec2> InputSystem::PointerPosition(int pointerId) const {
  if (pointerId == kMousePointerId) return _mousePosition;
  for (const Touch& t : _touches)
    if (t.fingerId == pointerId) return t.position;
  return std::nullopt;
}

// --- Feeding ---------------------------------------------------------------------------------

void InputSystem::FeedKey(Key key, bool pressed) {
  if (_observer) _observer({InputEvent::Kind::Key, static_cast<int>(key), pressed ? 1 : 0});
  // Neither value changes any state, though the observer has already been given the call.
  if (key == Key::None || key == Key::Count) return;
  BeginFrameIfNew();
  const size_t i = Index(key);
  if (_keyHeld[i] == pressed) return;  // repeats from the platform change nothing
  // Down and up are separate flags: a key pressed and released within one frame ends with both set
  // and held false.
  _keyHeld[i] = pressed;
  (pressed ? _keyDown : _keyUp)[i] = true;
}

void InputSystem::FeedMouseButton(MouseButton button, bool pressed) {
  if (_observer) _observer({InputEvent::Kind::MouseButton, static_cast<int>(button), pressed ? 1 : 0});
  if (button == MouseButton::Count) return;
  BeginFrameIfNew();
  const size_t i = Index(button);
  if (_mouseHeld[i] == pressed) return;
  _mouseHeld[i] = pressed;
  (pressed ? _mouseDown : _mouseUp)[i] = true;
  // Only the left button acts as a pointer. The event carries the last fed position, so a press at
  // a new place needs FeedMousePosition first.
  if (button == MouseButton::Left)
    Dispatch({pressed ? PointerEvent::Type::Down : PointerEvent::Type::Up, kMousePointerId, _mousePosition});
}

void InputSystem::FeedMousePosition(Vec2 position) {
  if (_observer) _observer({InputEvent::Kind::MousePosition, 0, 0, position});
  BeginFrameIfNew();
  if (position == _mousePosition) return;
  _mousePosition = position;
  if (_mouseHeld[Index(MouseButton::Left)]) Dispatch({PointerEvent::Type::Move, kMousePointerId, position});
}

// Skips finished touches, which stay listed until the next frame. A finger that lifts and lands
// again within a frame therefore gets a second entry rather than reviving the first.
Touch* InputSystem::FindTouch(int fingerId) {
  for (Touch& t : _touches)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

void InputSystem::FeedTouch(int fingerId, TouchPhase phase, Vec2 position) {
  if (_observer) _observer({InputEvent::Kind::Touch, fingerId, static_cast<int>(phase), position});
  BeginFrameIfNew();
  Touch* touch = FindTouch(fingerId);
  switch (phase) {
    case TouchPhase::Began:
      if (touch != nullptr) {
        // A second "began" for a finger we still hold: the platform lost its "ended".
        FeedTouch(fingerId, TouchPhase::Moved, position);
        return;
      }
      _touches.push_back({fingerId, position, Vec2(0.0f), TouchPhase::Began});
      Dispatch({PointerEvent::Type::Down, fingerId, position});
      return;
    case TouchPhase::Moved:
      if (touch == nullptr || touch->position == position) return;
      // Adds up over the frame: moves from x 10 to 14 and then to 13 give a delta of 4 - 1 = 3.
      touch->deltaPosition += position - touch->position;
      touch->position = position;
      // A touch that lands and moves in the same frame still reads Began for that frame, so code
      // that polls does not miss the landing.
      if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
      Dispatch({PointerEvent::Type::Move, fingerId, position});
      return;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (touch == nullptr) return;
      // The last stretch of movement counts in the delta, but listeners get it only as the
      // position of the Up or Cancel, with no Move before it.
      touch->deltaPosition += position - touch->position;
      touch->position = position;
      touch->phase = phase;
      Dispatch({phase == TouchPhase::Ended ? PointerEvent::Type::Up : PointerEvent::Type::Cancel, fingerId, position});
      return;
    case TouchPhase::Stationary:
      return;
  }
}

void InputSystem::FeedGamepadStick(Vec2 stick) {
  if (_observer) _observer({InputEvent::Kind::GamepadStick, 0, 0, stick});
  BeginFrameIfNew();
  // A NaN or infinite axis would spoil the length and the division below, so the whole stick then
  // counts as centred.
  if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = Vec2(0.0f);
  const float length = glm::length(stick);
  // Scales down to length 1 and keeps the direction: (3, 4) has length 5 and becomes (0.6, 0.8).
  _gamepadStick = length > 1.0f ? stick / length : stick;
}

// The dead zone is applied on reading, so a new setting affects the stored stick at once. A tilt
// past it is returned as it is, not rescaled: with a zone of 0.2, (0.1, 0.1) reads zero and (0.3,
// 0) stays 0.3.
Vec2 InputSystem::GamepadLeftStick() const {
  return glm::length(_gamepadStick) < _gamepadDeadZone ? Vec2(0.0f) : _gamepadStick;
}

void InputSystem::SetGamepadDeadZone(float deadZone) { _gamepadDeadZone = std::clamp(deadZone, 0.0f, 1.0f); }

void InputSystem::FeedGamepadButton(GamepadButton button, bool pressed) {
  BeginFrameIfNew();
  const size_t i = Index(button);
  // Only the change from released to pressed raises the flag; repeated presses while held do not.
  if (pressed && !_padHeld[i]) _padDown[i] = true;
  _padHeld[i] = pressed;
  if (_observer) _observer({InputEvent::Kind::GamepadButton, static_cast<int>(button), pressed ? 1 : 0});
}

void InputSystem::FeedFocusLost() {
  BeginFrameIfNew();
  _focusLost = true;
  if (_observer) _observer({InputEvent::Kind::FocusLost, 0, 0});
}

// Codes and values are plain integers here, so they are checked before the cast: the Feed methods
// use them as array indexes. An event out of range is dropped without reaching the observer. A
// touch keeps its finger id in code, which may be any number, and its phase in value.
void InputSystem::Feed(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (e.code >= 0 && e.code < static_cast<int>(kKeyCount)) FeedKey(static_cast<Key>(e.code), e.value != 0);
      return;
    case InputEvent::Kind::MouseButton:
      if (e.code >= 0 && e.code < static_cast<int>(kMouseButtonCount))
        FeedMouseButton(static_cast<MouseButton>(e.code), e.value != 0);
      return;
    case InputEvent::Kind::MousePosition:
      FeedMousePosition(e.position);
      return;
    case InputEvent::Kind::Touch:
      if (e.value >= 0 && e.value <= static_cast<int>(TouchPhase::Canceled))
        FeedTouch(e.code, static_cast<TouchPhase>(e.value), e.position);
      return;
    case InputEvent::Kind::GamepadStick:
      FeedGamepadStick(e.position);
      return;
    case InputEvent::Kind::GamepadButton:
      if (e.code >= 0 && e.code < static_cast<int>(kGamepadButtonCount))
        FeedGamepadButton(static_cast<GamepadButton>(e.code), e.value != 0);
      return;
    case InputEvent::Kind::FocusLost:
      FeedFocusLost();
      return;
  }
}

int InputSystem::AddFeeder(Feeder feeder) {
  // Feeders and pointer listeners draw from the same counter, which starts at 1, so 0 is free to
  // mean "not registered".
  const int id = _nextId++;
  _feeders.emplace_back(id, std::move(feeder));
  return id;
}

void InputSystem::RemoveFeeder(int id) {
  std::erase_if(_feeders, [id](const auto& f) { return f.first == id; });
}

// --- Queued input ----------------------------------------------------------------------------

void InputSystem::Queue(int delayFrames, std::function<void(InputSystem&)> apply) {
  // Inside this frame's Input phase the "next" frame is still the next one, never this one:
  // a queued event always lands in a frame that has not read its input yet.
  _queue.push_back({_runtime.FrameCount() + 1 + std::max(0, delayFrames), std::move(apply)});
}

void InputSystem::QueueKey(Key key, bool pressed, int delayFrames) {
  Queue(delayFrames, [key, pressed](InputSystem& in) { in.FeedKey(key, pressed); });
}

void InputSystem::QueueKeyTap(Key key, int delayFrames) {
  QueueKey(key, true, delayFrames);
  QueueKey(key, false, delayFrames + 1);
}

void InputSystem::QueueMouseButton(MouseButton button, bool pressed, int delayFrames) {
  Queue(delayFrames, [button, pressed](InputSystem& in) { in.FeedMouseButton(button, pressed); });
}

void InputSystem::QueuePointerDown(Vec2 position, int pointerId, int delayFrames) {
  Queue(delayFrames, [position, pointerId](InputSystem& in) {
    if (pointerId == kMousePointerId) {
      // The position goes first because the button press sends its Down event from the stored
      // mouse position.
      in.FeedMousePosition(position);
      in.FeedMouseButton(MouseButton::Left, true);
    } else {
      in.FeedTouch(pointerId, TouchPhase::Began, position);
    }
  });
}

void InputSystem::QueuePointerMove(Vec2 position, int pointerId, int delayFrames) {
  Queue(delayFrames, [position, pointerId](InputSystem& in) {
    if (pointerId == kMousePointerId) {
      in.FeedMousePosition(position);
    } else {
      in.FeedTouch(pointerId, TouchPhase::Moved, position);
    }
  });
}

void InputSystem::QueuePointerUp(int pointerId, int delayFrames) {
  // The position is looked up when the release is applied, not when it is queued, so moves queued
  // earlier count. With no such touch by then, nothing happens.
  Queue(delayFrames, [pointerId](InputSystem& in) {
    if (pointerId == kMousePointerId) {
      in.FeedMouseButton(MouseButton::Left, false);
    } else if (auto position = in.PointerPosition(pointerId)) {
      in.FeedTouch(pointerId, TouchPhase::Ended, *position);
    }
  });
}

void InputSystem::QueueTap(Vec2 position, int pointerId, int delayFrames) {
  // Both land in the same frame and run in this order, so listeners get Down and then Up, while
  // held already reads false once the queue has run.
  QueuePointerDown(position, pointerId, delayFrames);
  QueuePointerUp(pointerId, delayFrames);
}

void InputSystem::QueueGamepadTap(GamepadButton button, int delayFrames) {
  Queue(delayFrames, [button](InputSystem& in) { in.FeedGamepadButton(button, true); });
  Queue(delayFrames + 1, [button](InputSystem& in) { in.FeedGamepadButton(button, false); });
}

void InputSystem::QueueFocusLost(int delayFrames) {
  Queue(delayFrames, [](InputSystem& in) { in.FeedFocusLost(); });
}

void InputSystem::QueueGamepadStick(Vec2 stick, int delayFrames) {
  Queue(delayFrames, [stick](InputSystem& in) { in.FeedGamepadStick(stick); });
}

// --- Pointer listeners -----------------------------------------------------------------------

int InputSystem::AddPointerListener(int priority, PointerListener listener) {
  const int id = _nextId++;
  auto entry = std::make_shared<Listener>(Listener{id, priority, std::move(listener)});
  // After every listener of the same priority: equal priorities keep the order they were added.
  auto at = std::upper_bound(_listeners.begin(), _listeners.end(), priority,
                             [](int p, const std::shared_ptr<Listener>& l) { return p < l->priority; });
  _listeners.insert(at, std::move(entry));
  return id;
}

void InputSystem::RemovePointerListener(int id) {
  for (auto it = _listeners.begin(); it != _listeners.end(); ++it)
    if ((*it)->id == id) {
      (*it)->removed = true;  // an event being dispatched from a copy skips it
      _listeners.erase(it);
      return;
    }
}

void InputSystem::Dispatch(PointerEvent event) {
  // The copy shares ownership of the entries, so a listener that removes itself stays alive while
  // its function runs. One added during the event first hears the next event.
  const auto listeners = _listeners;
  for (const auto& l : listeners) {
    if (l->removed) continue;
    const bool took = l->fn(event);
    // A claim does not stop the loop: later listeners still get the press, marked as claimed. Once
    // set, the mark stays for the rest of them.
    if (event.type == PointerEvent::Type::Down && took) event.claimed = true;
  }
}

}  // namespace engine
