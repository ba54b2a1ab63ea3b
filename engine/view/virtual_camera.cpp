/*
 * Registers a virtual camera once on waking, stamps it on each enable, and moves it after its
 * target when the camera system asks.
 */
#include "engine/view/virtual_camera.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/view/camera_system.h"

namespace engine {

void VirtualCamera::Awake() { CameraSystem::Get().Register(*this); }

// Enabling again takes a newer stamp, so the camera then wins ties against equals enabled earlier.
void VirtualCamera::OnEnable() { _activation = CameraSystem::Get().NextActivation(); }

// At 0 or 180 degrees a perspective projection breaks down.
void VirtualCamera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, 1.0f, 179.0f); }

Transform* VirtualCamera::Follow() const {
  GameObject* g = _follow.Get();
  return g != nullptr ? &g->transform() : nullptr;
}

void VirtualCamera::SetFollow(Transform* target) {
  // The handle tracks the target's object, so Follow() can return null once that is destroyed.
  _follow = target != nullptr ? Handle<GameObject>(&target->gameObject()) : Handle<GameObject>();
}

void VirtualCamera::UpdateFollow() {
  if (Transform* target = Follow()) transform().SetPosition(target->Position() + _followOffset);
}

Vec3 VirtualCamera::Position() const { return transform().Position(); }
Quat VirtualCamera::Rotation() const { return transform().Rotation(); }

}  // namespace engine
