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

CameraSystem::~CameraSystem() { _runtime.RemovePhaseHandler(_phaseHandler); }

CameraSystem& CameraSystem::Get() { return Runtime::Current().GetService<CameraSystem>(); }

void CameraSystem::Register(VirtualCamera& camera) { _cameras.emplace_back(&camera); }
void CameraSystem::Register(CameraBrain& brain) { _brains.emplace_back(&brain); }

std::vector<VirtualCamera*> CameraSystem::ActiveVirtualCameras() const {
  std::vector<VirtualCamera*> out;
  for (const auto& h : _cameras)
    if (VirtualCamera* c = h.Get(); c != nullptr && c->IsActiveAndEnabled()) out.push_back(c);
  return out;
}

void CameraSystem::Update(double scaledDelta, double unscaledDelta) {
  std::erase_if(_cameras, [](const auto& h) { return !h; });
  std::erase_if(_brains, [](const auto& h) { return !h; });
  for (VirtualCamera* c : ActiveVirtualCameras()) c->UpdateFollow();
  const auto brains = _brains;
  for (const auto& h : brains)
    if (CameraBrain* b = h.Get(); b != nullptr && b->IsActiveAndEnabled())
      b->UpdateCamera(b->IgnoreTimeScale() ? unscaledDelta : scaledDelta);
}

}  // namespace engine
