#pragma once
// Keeps the virtual cameras and camera brains of the scene and runs them in the Cameras phase:
// first every enabled virtual camera takes its follow pose, then every brain chooses and blends.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace engine {

class CameraBrain;
class VirtualCamera;

class CameraSystem : public Service {
 public:
  explicit CameraSystem(Runtime& runtime);
  ~CameraSystem() override;
  CameraSystem(const CameraSystem&) = delete;
  CameraSystem& operator=(const CameraSystem&) = delete;

  static CameraSystem& Get();

  void Register(VirtualCamera& camera);
  void Register(CameraBrain& brain);
  /// Enabled virtual cameras on active objects, in the order they woke.
  std::vector<VirtualCamera*> ActiveVirtualCameras() const;
  /// The same, one at a time, without a list.
  template <class F>
  void ForEachActiveVirtualCamera(F&& visit) const {
    for (const auto& h : _cameras)
      if (VirtualCamera* c = h.Get(); c != nullptr && IsLive(*c)) visit(*c);
  }
  /// Stamps for VirtualCamera::ActivationOrder, counting up.
  uint64_t NextActivation() { return ++_activations; }

  void Update(double scaledDelta, double unscaledDelta);

 private:
  static bool IsLive(const VirtualCamera& camera);
  Runtime& _runtime;
  int _phaseHandler = 0;
  uint64_t _activations = 0;
  std::vector<Handle<VirtualCamera>> _cameras;
  std::vector<Handle<CameraBrain>> _brains;
};

}  // namespace engine
