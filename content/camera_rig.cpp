/*
 * Computes the follow offset and runs the drop camera through one level start. OnGameStart places
 * and enables the camera with blending switched off, then HandOver restores the blend and disables
 * the camera once the player has fallen far enough. The hub's start and end events drive it, and
 * the end event cancels a hand-over still waiting.
 */
#include "content/camera_rig.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/view/camera_brain.h"
#include "engine/view/virtual_camera.h"
#include "framework/flow/communicator.h"

namespace content {

using Tamsel::Scripts::Communicator;

// The view ray meets the ground height / tan(pitch) in front of the camera. For height 10, pitch
// 45 and ahead 4 that is 10, so the camera sits at z = 4 - 10 = -6. Pitch must not be 0.
engine::Vec3 LookAheadOffset(float height, float pitch, float ahead) {
  return {0.0f, height, ahead - height / std::tan(glm::radians(pitch))};
}

void DropCamera::Awake() {
  Communicator& hub = Communicator::Instance();
  hub.OnGameStart.Subscribe(this, &DropCamera::OnGameStart);
  hub.OnGameEnd.Subscribe(this, &DropCamera::OnGameEnd);
  if (auto* camera = GetComponent<engine::VirtualCamera>()) camera->SetEnabled(false);
}

void DropCamera::OnDestroy() {
  // Searches for the hub instead of calling Instance(), as it may already be gone at teardown.
  if (auto* hub = engine::FindObjectOfType<Communicator>(true)) {
    hub->OnGameStart.Unsubscribe(this, &DropCamera::OnGameStart);
    hub->OnGameEnd.Unsubscribe(this, &DropCamera::OnGameEnd);
  }
}

void DropCamera::OnGameStart() {
  auto* camera = GetComponent<engine::VirtualCamera>();
  const engine::VirtualCamera* overview = _overview.Get();
  engine::GameObject* main = _mainCamera.Get();
  auto* brain = main != nullptr ? main->GetComponent<engine::CameraBrain>() : nullptr;
  const engine::GameObject* player = _player.Get();
  // Checked before anything changes, so a missing reference leaves the cameras and the blend
  // untouched.
  if (camera == nullptr || overview == nullptr || brain == nullptr || player == nullptr) return;
  transform().SetPositionAndRotation(overview->Position() + kBackOff, overview->Rotation());
  camera->SetFieldOfView(overview->FieldOfView());
  camera->SetEnabled(true);
  // A cut, this once: the start screen goes at the same moment.
  const float blend = brain->DefaultBlend();
  brain->SetDefaultBlend(0.0f);
  StartCoroutine(HandOver(player->transform().Position().y, blend));
}

void DropCamera::OnGameEnd() {
  StopAllCoroutines();
  if (auto* camera = GetComponent<engine::VirtualCamera>()) camera->SetEnabled(false);
}

engine::Routine DropCamera::HandOver(float dropHeight, float blend) {
  // Restoring the blend any sooner would turn the cut into a blend; it must be back before this
  // camera is disabled below.
  co_await engine::EndOfFrame();  // the brain has cut to this camera
  if (engine::GameObject* main = _mainCamera.Get())
    if (auto* brain = main->GetComponent<engine::CameraBrain>()) brain->SetDefaultBlend(blend);
  // Unscaled time, so the limit still runs out when game time is slowed or stopped.
  const double until = engine::Time::UnscaledTime() + kLongestWait;
  // From a drop height of 10 the wait ends below 7.5, or earlier if the player is gone.
  co_await engine::WaitUntil([this, dropHeight, until] {
    const engine::GameObject* player = _player.Get();
    return player == nullptr || player->transform().Position().y < dropHeight - kClearFall ||
           engine::Time::UnscaledTime() >= until;
  });
  if (auto* camera = GetComponent<engine::VirtualCamera>()) camera->SetEnabled(false);
}

}  // namespace content
