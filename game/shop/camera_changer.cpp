#include "game/shop/camera_changer.h"

#include "engine/motion/tween.h"
#include "engine/view/render_settings.h"
#include "engine/view/virtual_camera.h"

namespace Shop {

void CameraChanger::OnNearShop() {
  SetPriorities(0, 1);
  MoveFog(FogStart, FogEnd);
}

void CameraChanger::OnFarFromShop() {
  SetPriorities(1, 0);
  MoveFog(FogEnd, FogStart);
}

void CameraChanger::SetPriorities(int standart, int hight) {
  if (auto* camera = _hight.Get()) camera->SetPriority(hight);
  if (auto* camera = _standart.Get()) camera->SetPriority(standart);
}

void CameraChanger::MoveFog(float from, float to) {
  engine::RenderSettings& settings = engine::RenderSettings::Get();
  // Bounds in float, so that a fog set to a written 45.05 or 84.95 still counts as resting.
  const float fog = settings.FogEndDistance();
  if (fog < from - kFogTolerance || fog > from + kFogTolerance) return;
  // Tied to this component only so that it ends with the scene; nothing here stops it early.
  engine::Tween::To([&settings] { return settings.FogEndDistance(); },
                    [&settings](float distance) { settings.SetFogEndDistance(distance); }, to, kFogTime)
      .SetTarget(*this);
}

}  // namespace Shop
