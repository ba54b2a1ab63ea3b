#pragma once
// The floating on-screen joystick. A press anywhere that no UI element claims (see
// InputSystem) puts the stick's centre under the finger; dragging away from it tilts the stick,
// fully at Radius() pixels. Without a drag, WASD or the arrow keys, then the gamepad's left
// stick (as far as the input system reports it pushed, past its dead zone), tilt it instead. All three feed the same two axes, each in [-1, 1], with the tilt's
// length at most 1 (so a diagonal reads about 0.707 on both axes).
//
// The stick works only while the component is enabled and its object active; otherwise both
// axes read 0 and presses pass it by. The renderer draws it from Dragging(), Origin(),
// HandlePosition() and Radius().

#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

struct PointerEvent;

class Joystick : public Component {
 public:
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  /// (Horizontal, Vertical).
  Vec2 Direction() const;

  void Enable() { SetEnabled(true); }
  /// Disabling also ends a drag (see Release).
  void Disable() { SetEnabled(false); }
  /// Back to neutral: the drag ends and the finger that made it no longer steers, even if it
  /// stays on the screen. What the joystick itself does when the finger is lifted.
  void Release();

  bool Dragging() const { return _pointerId.has_value(); }
  /// Where the drag started, in screen pixels.
  Vec2 Origin() const { return _origin; }
  /// The centre of the stick's knob, at most Radius() from Origin().
  Vec2 HandlePosition() const { return _origin + _drag * Radius(); }
  /// How far (pixels) a drag must go for a full tilt: SetRadius's value, or by default 12% of
  /// the screen's shorter side.
  float Radius() const;
  void SetRadius(float pixels) { _radius = pixels > 0 ? pixels : 0; }

  /// Drag tilts shorter than this read 0. Default 0.
  float DeadZone() const { return _deadZone; }
  void SetDeadZone(float deadZone);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool OnPointer(const PointerEvent& event);
  void UpdateDrag(Vec2 position);

  int _listener = 0;
  std::optional<int> _pointerId;
  Vec2 _origin{0.0f};
  Vec2 _drag{0.0f};  // the drag's tilt, length at most 1, before the dead zone
  float _radius = 0.0f;
  float _deadZone = 0.0f;
};

}  // namespace engine
