/*
 * UpdateCamera picks the live camera, starts, advances or ends a blend, and writes one resulting
 * pose through Apply. A blend's start is read each frame from the camera being left or, failing
 * that, from a pose saved at the change.
 */
#include "engine/view/camera_brain.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "engine/view/camera_system.h"
#include "engine/view/virtual_camera.h"

namespace engine {

void CameraBrain::Awake() { CameraSystem::Get().Register(*this); }

float CameraBrain::BlendCurve(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float CameraBrain::BlendWeight() const {
  if (!_blending || _blendDuration <= 0.0) return 1.0f;
  return BlendCurve(static_cast<float>(_blendElapsed / _blendDuration));
}

// Equal priorities go to the higher activation order: among (priority 10, order 3), (10, 7) and
// (5, 9), the second wins.
VirtualCamera* CameraBrain::ChooseLive() {
  VirtualCamera* best = nullptr;
  CameraSystem::Get().ForEachActiveVirtualCamera([&](VirtualCamera& c) {
    if (best == nullptr || c.Priority() > best->Priority() ||
        (c.Priority() == best->Priority() && c.ActivationOrder() > best->ActivationOrder()))
      best = &c;
  });
  return best;
}

CameraBrain::Pose CameraBrain::PoseOf(const VirtualCamera& camera) {
  return {camera.Position(), camera.Rotation(), camera.FieldOfView()};
}

CameraBrain::Pose CameraBrain::CurrentPose() const {
  Pose p{transform().Position(), transform().Rotation(), 60.0f};
  if (const Camera* camera = GetComponent<Camera>()) p.fieldOfView = camera->FieldOfView();
  return p;
}

void CameraBrain::Apply(const Pose& pose) {
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->SetFieldOfView(pose.fieldOfView);
}

void CameraBrain::UpdateCamera(double delta) {
  VirtualCamera* live = ChooseLive();
  if (live != _live.Get()) {
    if (live != nullptr && _hadLive && _defaultBlend > 0.0f) {
      // From the camera being left while it still exists and no blend was running; otherwise
      // from wherever the main camera is now.
      VirtualCamera* previous = _live.Get();
      // Tests `_blending` before it is set below; a camera left in mid-blend must not be followed,
      // or the view would jump to its full pose.
      _from = (!_blending && previous != nullptr && previous->IsActiveAndEnabled()) ? Handle<VirtualCamera>(previous)
                                                                                    : Handle<VirtualCamera>();
      // Saved even when `_from` is set, as the fallback if that camera is destroyed during the
      // blend.
      _fromPose = CurrentPose();
      _blending = true;
      _blendElapsed = 0.0;
      _blendDuration = _defaultBlend;
    } else {
      _blending = false;
    }
    _live = live;
    // Never reset, so a camera that goes live after a spell with none blends in from where the
    // main camera stood.
    if (live != nullptr) _hadLive = true;
  } else if (_blending) {
    _blendElapsed += delta;
  }
  if (live == nullptr) {
    _blending = false;
    return;
  }
  const Pose to = PoseOf(*live);
  // The slack lets a blend end on the frame its time names despite rounding in the sum of deltas.
  if (!_blending || _blendElapsed >= _blendDuration - 1e-6) {
    _blending = false;
    Apply(to);
    return;
  }
  const Pose from = _from ? PoseOf(*_from) : _fromPose;
  // After 0.5 s of a 2 s blend, t is 0.25 and the weight 0.15625, taking a field of view from 60
  // towards 40 to 56.875.
  const float w = BlendWeight();
  Apply({LerpUnclamped(from.position, to.position, w), glm::normalize(glm::slerp(from.rotation, to.rotation, w)),
         from.fieldOfView + (to.fieldOfView - from.fieldOfView) * w});
}

}  // namespace engine
