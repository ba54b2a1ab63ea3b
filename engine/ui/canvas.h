#pragma once
// The root of a UI: the UI elements below its object are laid out in reference units, scaled
// to the screen, drawn and hit-tested in hierarchy order (parents before children, siblings in
// order; later is on top).
//
// Scaling: the reference resolution (portrait 1080 × 1920 by default) is scaled to the screen
// by matching its width (match 0), its height (match 1) or a blend of the two, as a geometric
// mean: scale = 2^lerp(log2(screenW / refW), log2(screenH / refH), match). The canvas rect is
// then the screen's size divided by that scale, so a 540 × 960 screen gives a scale of 0.5 and
// a 1080 × 1920 canvas.
//
// In the Fit mode the scale is the largest that keeps the whole reference rect on the screen,
// so nothing laid out inside it is ever cut off; a screen wider than the reference's shape
// gets the reference's width, centred (a portrait layout in a landscape window), and a
// taller one the full height. Either scale is multiplied by the UI system's user scale
// (UiSystem::SetUserScale).
//
// Render modes:
//   ScreenSpaceOverlay  world space is screen pixels (origin bottom-left, y up); drawn over
//                       everything else.
//   ScreenSpaceCamera   the canvas faces its camera at PlaneDistance() in front of it, filling
//                       its view; pixels come from the camera's projection. Without a camera it
//                       behaves as an overlay.
// Canvases are ordered overlays above camera canvases, then by SortingOrder, then by scene
// order. A Canvas below another canvas is part of that one and does no scaling of its own.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Camera;
class GameObject;
class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class CanvasScaleMode { MatchWidthOrHeight, Fit };

class Canvas : public Component {
 public:
  CanvasRenderMode RenderMode() const { return _renderMode; }
  void SetRenderMode(CanvasRenderMode mode) { _renderMode = mode; }
  /// Camera-mode canvases are seen through this camera.
  Camera* WorldCamera() const { return _worldCamera.Get(); }
  void SetWorldCamera(Camera* camera);
  float PlaneDistance() const { return _planeDistance; }
  void SetPlaneDistance(float distance);

  Vec2 ReferenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(Vec2 resolution);
  float MatchWidthOrHeight() const { return _match; }
  void SetMatchWidthOrHeight(float match);
  CanvasScaleMode ScaleMode() const { return _scaleMode; }
  void SetScaleMode(CanvasScaleMode mode) { _scaleMode = mode; }
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  /// Screen pixels per reference unit.
  float ScaleFactor() const;
  /// The camera through which screen points are seen: null for an overlay.
  Camera* EventCamera() const;
  bool IsRootCanvas() const;
  /// The root canvas that `object` is drawn on (the top-most enabled canvas on it or above
  /// it), or null.
  static Canvas* RootOf(const GameObject& object);
  RectTransform& Rect() const;

  /// A world point of this canvas's elements as a screen point (pixels, origin bottom-left).
  Vec2 WorldToScreenPoint(Vec3 world) const;
  /// Places the canvas for the current screen and camera, and lays out every rect below it
  /// when its size changed or it was just enabled (rects lay out their children themselves
  /// whenever they change). Returns whether it laid out the rects.
  bool ApplyLayout();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  CanvasRenderMode _renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Handle<Camera> _worldCamera;
  float _planeDistance = 100.0f;
  Vec2 _referenceResolution{1080.0f, 1920.0f};
  float _match = 0.0f;
  CanvasScaleMode _scaleMode = CanvasScaleMode::MatchWidthOrHeight;
  int _sortingOrder = 0;
  bool _laidOut = false;  // since it was last enabled
  mutable CachedComponent<RectTransform> _rect;  // Rect() is asked every frame
};

}  // namespace engine
