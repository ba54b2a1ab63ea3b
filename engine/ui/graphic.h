#pragma once
// The base of every visible UI element: a colour (with alpha) over its rect, and whether the
// pointer can land on it. A graphic is drawn and hit-tested while it is enabled, its object
// active and a canvas above it; a raycast target catches the pointer even when fully
// transparent (an invisible tap area is an Image with alpha 0).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/motion/tween_targets.h"

namespace engine {

class Button;
class Canvas;
class RectTransform;
struct UiDrawItem;

class Graphic : public Component, public Fadeable {
 public:
  /// RGBA, each in [0, 1]. Default white.
  Vec4 Color() const { return _color; }
  void SetColor(Vec4 color);
  float Alpha() const override { return _color.a; }
  void SetAlpha(float alpha) override;

  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool target) { _raycastTarget = target; }

  /// The element's rect (added if the object has none).
  RectTransform& Rect() const;
  /// The root canvas above the element, or null when it is on none.
  Canvas* GetCanvas() const;

  /// Fills in the parts of a draw item that depend on the kind of element.
  virtual void Describe(UiDrawItem& item) const = 0;

  /// The button whose pressed and disabled look tints this graphic, if any.
  Button* TintedBy() const;

 private:
  friend class Button;
  Vec4 _color{1.0f};
  bool _raycastTarget = true;
  Handle<Button> _tintedBy;  // a button elsewhere that targets this graphic
};

}  // namespace engine
