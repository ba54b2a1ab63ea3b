#include "engine/view/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"

namespace engine {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;

// Half extents of the view at camera-space depth `z`: the screen edge is this far off-axis.
Vec2 HalfExtents(const Camera& camera, float z) {
  if (camera.Orthographic()) {
    const float h = camera.OrthographicSize();
    return {h * Camera::Aspect(), h};
  }
  const float h = std::tan(camera.FieldOfView() * 0.5f * kDegToRad) * z;
  return {h * Camera::Aspect(), h};
}
}  // namespace

namespace {
// Where an object sits in scene order: its sibling index at every level, from its root down.
void ScenePath(const GameObject& object, std::vector<size_t>& path) {
  path.clear();
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) path.push_back(t->SiblingIndex());
  std::reverse(path.begin(), path.end());
}

// Whether `a` comes before `b` in the walk of the scene that the main camera's rule follows:
// roots in order, each object before its children, a camera's components in order.
bool ComesFirst(const Camera& a, const Camera& b) {
  if (&a.gameObject() == &b.gameObject()) {
    for (const auto& c : a.gameObject().Components()) {
      if (c.get() == &a) return true;
      if (c.get() == &b) return false;
    }
    return false;
  }
  std::vector<size_t> pa, pb;
  ScenePath(a.gameObject(), pa);
  ScenePath(b.gameObject(), pb);
  return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
}
}  // namespace

Camera* Camera::Main() {
  if (!Runtime::Exists()) return nullptr;
  // The first enabled camera on an active object tagged as the main camera, in scene order.
  const Scene& scene = CurrentScene();
  Camera* best = nullptr;
  // Among every camera there is, not by a walk of the whole scene (a unit's health bar asks as
  // it starts, and a battle has hundreds).
  for (Camera* camera : All()) {
    if (!camera->Exists() || !camera->Enabled()) continue;
    const GameObject& object = camera->gameObject();
    if (&object.GetScene() != &scene || !object.ActiveInHierarchy() || !object.CompareTag(kMainCameraTag)) continue;
    if (best == nullptr || ComesFirst(*camera, *best)) best = camera;
  }
  return best;
}

void Camera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, 1.0f, 179.0f); }

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
  _nearClipPlane = std::max(nearPlane, 0.001f);
  _farClipPlane = std::max(farPlane, _nearClipPlane + 0.001f);
}

void Camera::SetOrthographicSize(float size) { _orthographicSize = std::max(size, 0.001f); }

float Camera::Aspect() { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
  Vec2 half;
  if (_orthographic) {
    half = HalfExtents(*this, 1.0f);
  } else {
    // A point in the camera's plane has no screen position; nudge it off the plane so the
    // result stays finite (far off-screen) instead of dividing by zero.
    const float z = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
    half = HalfExtents(*this, z);
  }
  const Vec2 ndc{local.x / half.x, local.y / half.y};
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
          (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::Height()), local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 ndc{screen.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f,
                 screen.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f};
  const Vec2 half = HalfExtents(*this, _orthographic ? 1.0f : screen.z);
  const Vec3 local{ndc.x * half.x, ndc.y * half.y, screen.z};
  const Transform& t = transform();
  return t.Position() + t.Rotation() * local;
}

Vec3 Camera::ScreenPointToDirection(Vec2 screen) const {
  if (_orthographic) return transform().Forward();
  return SafeNormalize(ScreenToWorldPoint({screen.x, screen.y, 1.0f}) - transform().Position());
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  return glm::mat4_cast(glm::inverse(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
  if (_orthographic) {
    const Vec2 half = HalfExtents(*this, 1.0f);
    return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, _nearClipPlane, _farClipPlane);
  }
  return glm::perspectiveLH_NO(_fieldOfView * kDegToRad, Aspect(), _nearClipPlane, _farClipPlane);
}

}  // namespace engine
