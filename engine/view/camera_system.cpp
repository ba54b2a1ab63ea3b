/*
 * Runs the scene's cameras once per Cameras phase. The constructor hooks Update into the runtime,
 * and cameras and brains enter two handle lists through Register. Update drops dead handles, then
 * moves the followers before the brains run, so brains blend towards this frame's poses.
 */
#include "engine/view/camera_system.h"

#include <algorithm>

#include "engine/view/camera_brain.h"
#include "engine/view/virtual_camera.h"

namespace engine {

CameraSystem::CameraSystem(Runtime& runtime) : _runtime(runtime) {
  _phaseHandler = runtime.AddPhaseHandler(Phase::Cameras, [this] {
    Update(_runtime.DeltaTime(), _runtime.UnscaledDeltaTime());
  });
}

// The phase handler captures this, so it must not outlive the system.
CameraSystem::~CameraSystem() { _runtime.RemovePhaseHandler(_phaseHandler); }

CameraSystem& CameraSystem::Get() { return Runtime::Current().GetService<CameraSystem>(); }

void CameraSystem::Register(VirtualCamera& camera) { _cameras.emplace_back(&camera); }
void CameraSystem::Register(CameraBrain& brain) { _brains.emplace_back(&brain); }

bool CameraSystem::IsLive(const VirtualCamera& camera) { return camera.IsActiveAndEnabled(); }

std::vector<VirtualCamera*> CameraSystem::ActiveVirtualCameras() const {
  std::vector<VirtualCamera*> out;
  ForEachActiveVirtualCamera([&](VirtualCamera& c) { out.push_back(&c); });
  return out;
}

void CameraSystem::Update(double scaledDelta, double unscaledDelta) {
  // Dead handles are pruned only here; between updates the lists can still hold them, which is why
  // readers test Get() for null.
  std::erase_if(_cameras, [](const auto& h) { return !h; });
  std::erase_if(_brains, [](const auto& h) { return !h; });
  // By index, up to the counts at the start: a camera or brain woken meanwhile joins next frame,
  // and the lists may grow while they are walked.
  const size_t cameras = _cameras.size();
  // Each handle is resolved at its turn, since an earlier update may have destroyed or disabled a
  // later entry.
  for (size_t i = 0; i < cameras; ++i)
    if (VirtualCamera* c = _cameras[i].Get(); c != nullptr && c->IsActiveAndEnabled()) c->UpdateFollow();
  const size_t brains = _brains.size();
  for (size_t i = 0; i < brains; ++i)
    if (CameraBrain* b = _brains[i].Get(); b != nullptr && b->IsActiveAndEnabled())
      b->UpdateCamera(b->IgnoreTimeScale() ? unscaledDelta : scaledDelta);
}

}  // namespace engine
