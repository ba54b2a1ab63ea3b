#pragma once
// The pointer notices a component can receive from the UI. A component implements one of
// these interfaces next to Component:
//
//   class TapArea : public Component, public PointerDownHandler { ... };
//
// A press goes to the top-most raycast target under the pointer (see UiSystem); from there the
// notice goes to the nearest object, the target's own first and then its ancestors, that has
// an active and enabled handler of that kind, and to every such handler on that object.
//   Down   when the press starts.
//   Up     when it ends (lifted or cancelled), to the object that received the press, wherever
//          the pointer is by then.
//   Click  when a press ends over the same click handler it started on (not when cancelled).

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

struct PointerEventData {
  /// kMousePointerId for the mouse, else the touch's finger id.
  int pointerId = -1;
  /// Screen pixels, origin bottom-left, y up.
  Vec2 position{0.0f};
  Vec2 pressPosition{0.0f};
  /// The top-most raycast target's object under the pointer for this notice (absent if none).
  Handle<GameObject> target;
  /// The object that received the press.
  Handle<GameObject> pressed;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};

}  // namespace engine
