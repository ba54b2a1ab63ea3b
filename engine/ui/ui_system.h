#pragma once
// The UI service: knows the canvases, lays them out, finds the element under a screen point,
// delivers pointer notices, and gives the renderer its draw list. One per Runtime.
//
// Layout runs in every frame's Input phase (the screen may have changed size), and again
// before every hit test and draw list, so both always see the current layout. A rect lays out
// its children whenever it changes (see RectTransform); a root canvas lays out its whole
// hierarchy only when its size on the screen changed, or it was just enabled.
//
// Draw order: canvases in their order (see Canvas), and within a canvas its hierarchy
// depth-first, parents before children, siblings in order, the graphics of one object in
// component order. Later is on top.
//
// Hit testing goes down from the top of the draw order. The target is the first graphic that
// is a raycast target, enabled, on an active object, outside any canvas group that blocks no
// raycasts, and whose rect holds the point as seen through its canvas's camera. Hidden
// elements (inactive, disabled, on no canvas) are simply not there. Presses that land on a
// target are claimed from the input system, so the joystick never sees them; the notices
// then go as pointer_handlers.h describes.

#include <array>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_draw_item.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class RectTransform;

class UiSystem : public Service {
 public:
  explicit UiSystem(Runtime& runtime);
  ~UiSystem() override;
  static UiSystem& Get();

  /// Called by Canvas when it is enabled and disabled.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  /// The enabled root canvases, in draw order.
  std::vector<Canvas*> RootCanvases() const;

  void UpdateLayout();
  /// How many times a root canvas has laid out its whole hierarchy.
  size_t HierarchyLayouts() const { return _hierarchyLayouts; }

  /// The top-most raycast target under `screen` (pixels), or null.
  Graphic* Raycast(Vec2 screen);
  /// Every raycast target under `screen`, top-most first.
  std::vector<Graphic*> RaycastAll(Vec2 screen);

  /// Every visible element in draw order.
  std::vector<UiDrawItem> BuildDrawList();

  /// The rect's corners in screen pixels (bottom-left, top-left, top-right, bottom-right),
  /// through its canvas's camera; a rect on no canvas is taken as in pixel space.
  static std::array<Vec2, 4> ScreenCorners(const RectTransform& rect);
  /// The middle of those corners: where a tap lands on the element.
  static Vec2 ScreenCenter(const RectTransform& rect);

  /// A tap at `screen` that goes through only if the point is on the screen and on the
  /// element's canvas, and the top-most raycast target there is `expected` or below it: the press and the release at once, with the notices a pointer's
  /// tap would give (pointer id kKeyPointerId). Whatever covers `expected` (a pause overlay, a
  /// panel) takes nothing either. Returns whether the tap went through.
  bool TapIfOnTop(const GameObject& expected, Vec2 screen);
  static constexpr int kKeyPointerId = -2;

  /// A factor on every canvas's scale (the player's UI size), clamped to [0.25, 4]. Default 1.
  float UserScale() const { return _userScale; }
  void SetUserScale(float scale);

  /// Raised by every button's click, before its own bindings (for a click sound).
  Event<> OnAnyButtonClick;

  /// Presses under way (pointers that went down on a UI target and have not let go).
  size_t ActivePressCount() const { return _presses.size(); }

 private:
  friend class Canvas;  // counts its layouts
  struct Element {
    Graphic* graphic;
    Canvas* canvas;
    CanvasGroupState group;
  };
  struct Press {
    int pointerId;
    Vec2 position;
    Handle<GameObject> pressed;       // received the press (and receives the release)
    Handle<GameObject> clickHandler;  // a release over this one is a click
  };

  struct Keyed {
    int overlay = 0;
    int sortingOrder = 0;
    std::vector<size_t> path;  // scene order
    Canvas* canvas = nullptr;
  };

  const std::vector<Canvas*>& SortedRootCanvases() const;
  // Every element in drawing order, into `_elements` (kept from call to call, as a tap looks
  // through all of them); the list holds until the next call, so nothing that runs while one
  // is read may ask for it again.
  const std::vector<Element>& CollectElements();
  static bool Hits(const Element& e, Vec2 screen);  // takes the pointer at `screen`
  bool OnPointer(const PointerEvent& event);
  void OnPress(const PointerEvent& event, GameObject& target);
  void OnRelease(const PointerEvent& event);

  Runtime& _runtime;
  int _phaseHandler = 0;
  int _pointerListener = 0;
  std::vector<Handle<Canvas>> _canvases;
  std::vector<Press> _presses;
  float _userScale = 1.0f;
  mutable std::vector<Keyed> _keyed;
  mutable std::vector<Canvas*> _roots;
  std::vector<Element> _elements;
  size_t _hierarchyLayouts = 0;
};

}  // namespace engine
