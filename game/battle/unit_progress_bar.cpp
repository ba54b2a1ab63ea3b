/*
 * Turns the bar to the camera's rotation in LateUpdate; Start looks up the main camera unless one
 * is set, and with no camera the bar keeps its rotation.
 */
#include "game/battle/unit_progress_bar.h"

#include "engine/core/game_object.h"
#include "engine/view/camera.h"

namespace UI {

void UnitProgressBar::Start() {
  if (_camera) return;
  if (auto* camera = engine::Camera::Main()) _camera = &camera->gameObject();
}

void UnitProgressBar::LateUpdate() {
  engine::GameObject* camera = _camera.Get();
  if (camera == nullptr) return;
  const engine::Quat q = camera->transform().Rotation();
  engine::Transform& t = transform();
  t.LookAt(t.Position() + q * engine::kVecBack, q * engine::kVecUp);
  static const engine::Quat kTurn = engine::Euler(0.0f, 180.0f, 0.0f);  // worked out once, not per bar and frame
  // Multiplied on the right, so the half turn is about the bar's own up axis.
  t.SetRotation(t.Rotation() * kTurn);
}

}  // namespace UI
