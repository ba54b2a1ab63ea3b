#pragma once
// A camera: where the scene is seen from (its object's world pose) and how it is projected.
// Camera space is x right, y up, +z forward. Screen points are in pixels of engine::Screen with
// the origin at the bottom-left and y up; their z is the distance in front of the camera along
// its forward axis.
//
// The main camera is the one on the object tagged "MainCamera"; the camera system moves it to
// the live virtual camera each frame.

#include <cstddef>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/instance_list.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Component, public Listed<Camera> {
 public:
  static constexpr std::string_view kMainCameraTag = "MainCamera";

  /// The enabled camera on the first active object tagged "MainCamera" (scene order), or null.
  static Camera* Main();

  /// Vertical field of view in degrees (perspective only).
  float FieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees);
  float NearClipPlane() const { return _nearClipPlane; }
  float FarClipPlane() const { return _farClipPlane; }
  void SetClipPlanes(float nearPlane, float farPlane);

  /// An orthographic camera (a UI camera) shows `OrthographicSize()` world units from the
  /// screen's centre to its top edge.
  bool Orthographic() const { return _orthographic; }
  void SetOrthographic(bool orthographic) { _orthographic = orthographic; }
  float OrthographicSize() const { return _orthographicSize; }
  void SetOrthographicSize(float size);

  /// Width over height of the screen.
  static float Aspect();

  /// The pixel position of a world point; z is its depth in front of the camera (negative
  /// behind it, where x and y are mirrored as any perspective projection mirrors them).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// The world point at pixel (x, y) and depth z in front of the camera. Inverse of
  /// WorldToScreenPoint for any z other than 0 (perspective): at depth 0 every pixel maps to
  /// the camera's position.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// World-space direction through pixel (x, y), unit length, from the camera's position
  /// (orthographic: the forward axis).
  Vec3 ScreenPointToDirection(Vec2 screen) const;

  /// World to camera space (+z forward), for the renderer.
  Mat4 ViewMatrix() const;
  /// Camera space to OpenGL clip space (depth -1 at the near plane, +1 at the far plane).
  Mat4 ProjectionMatrix() const;

 private:
  float _fieldOfView = 60.0f;
  float _nearClipPlane = 0.3f;
  float _farClipPlane = 1000.0f;
  bool _orthographic = false;
  float _orthographicSize = 5.0f;
};

}  // namespace engine
