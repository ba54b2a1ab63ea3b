#pragma once
// Scene-wide settings the renderer reads every frame: linear distance fog (fully clear up to the
// start distance, fully fog-coloured from the end distance on) and the ambient light. One per
// runtime, so every test and every run starts from the same defaults; game code sets or tweens
// the values:
//
//   auto& settings = RenderSettings::Get();
//   Tween::To([&] { return settings.FogEndDistance(); }, [&](float d) { settings.SetFogEndDistance(d); }, 85, 2);

#include "engine/core/math.h"
#include "engine/core/runtime.h"

namespace engine {

class RenderSettings : public Service {
 public:
  explicit RenderSettings(Runtime&) {}

  /// The settings of the current runtime.
  static RenderSettings& Get();

  bool Fog() const { return _fog; }
  void SetFog(bool enabled) { _fog = enabled; }
  Vec4 FogColor() const { return _fogColor; }
  void SetFogColor(Vec4 color) { _fogColor = color; }
  float FogStartDistance() const { return _fogStartDistance; }
  void SetFogStartDistance(float distance) { _fogStartDistance = distance; }
  float FogEndDistance() const { return _fogEndDistance; }
  void SetFogEndDistance(float distance) { _fogEndDistance = distance; }
  /// How much of the fog colour a point `distance` from the camera takes: 0 before the start,
  /// 1 from the end on, linear between; always 0 with fog off.
  float FogAmount(float distance) const;

  Vec4 AmbientLight() const { return _ambientLight; }
  void SetAmbientLight(Vec4 color) { _ambientLight = color; }

 private:
  bool _fog = false;
  Vec4 _fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float _fogStartDistance = 0.0f;
  float _fogEndDistance = 300.0f;
  Vec4 _ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
};

}  // namespace engine
