/*
 * Gives one direction, of length at most 1, from a pointer drag, the keyboard or the gamepad, in
 * that order of preference. While enabled it listens for pointer events: an unclaimed press sets
 * the origin, moves update the drag, and a release or cancel ends it.
 */
#include "engine/input/joystick.h"

#include <algorithm>

#include "engine/core/screen.h"
#include "engine/input/input_system.h"

namespace engine {

namespace {
constexpr float kDefaultRadiusFraction = 0.12f;

// Limits `v` to length 1 and zeroes it below `deadZone`.
Vec2 Shape(Vec2 v, float deadZone) {
  const float length = glm::length(v);
  if (length <= 0.0f || length < deadZone) return Vec2(0.0f);
  return length > 1.0f ? v / length : v;
}
}  // namespace

Vec2 Joystick::Direction() const {
  if (!IsActiveAndEnabled()) return Vec2(0.0f);
  // The drag wins even inside the dead zone, where it reads zero and keys are not consulted.
  if (Dragging()) return Shape(_drag, _deadZone);
  const InputSystem& in = InputSystem::Get();
  const auto held = [&in](Key a, Key b) { return in.KeyHeld(a) || in.KeyHeld(b) ? 1.0f : 0.0f; };
  const Vec2 keys{held(Key::D, Key::RightArrow) - held(Key::A, Key::LeftArrow),
                  held(Key::W, Key::UpArrow) - held(Key::S, Key::DownArrow)};
  // Opposite keys cancel out, and diagonals are no faster: D and W give (1, 1), shortened to about
  // (0.71, 0.71).
  if (keys != Vec2(0.0f)) return Shape(keys, 0.0f);
  // The input system has already applied its own dead zone, so none is added.
  return Shape(in.GamepadLeftStick(), 0.0f);
}

float Joystick::Radius() const {
  if (_radius > 0) return _radius;
  return kDefaultRadiusFraction * static_cast<float>(std::min(Screen::Width(), Screen::Height()));
}

void Joystick::SetDeadZone(float deadZone) { _deadZone = std::clamp(deadZone, 0.0f, 1.0f); }

void Joystick::Release() {
  _pointerId.reset();
  _drag = Vec2(0.0f);
}

void Joystick::OnEnable() {
  _listener = InputSystem::Get().AddPointerListener(InputSystem::kJoystickPriority,
                                                    [this](const PointerEvent& e) { return OnPointer(e); });
}

void Joystick::OnDisable() {
  Release();
  if (_listener != 0) {
    // Looks the service up without creating it, as Get would.
    if (auto* in = Runtime::Current().FindService<InputSystem>()) in->RemovePointerListener(_listener);
    _listener = 0;
  }
}

bool Joystick::OnPointer(const PointerEvent& event) {
  switch (event.type) {
    case PointerEvent::Type::Down:
      // One pointer steers at a time; further presses are left unclaimed.
      if (event.claimed || Dragging()) return false;
      _pointerId = event.pointerId;
      _origin = event.position;
      _drag = Vec2(0.0f);
      return true;
    case PointerEvent::Type::Move:
      if (_pointerId == event.pointerId) UpdateDrag(event.position);
      return false;
    case PointerEvent::Type::Up:
    case PointerEvent::Type::Cancel:
      if (_pointerId == event.pointerId) Release();
      return false;
  }
  return false;
}

void Joystick::UpdateDrag(Vec2 position) {
  const float radius = Radius();
  // With origin (200, 200) and radius 100, a pointer at (230, 240) gives (0.3, 0.4).
  _drag = Shape((position - _origin) / radius, 0.0f);
}

}  // namespace engine
