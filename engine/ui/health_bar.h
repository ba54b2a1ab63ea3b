#pragma once
// A small health bar in the world: a fill from 0 (empty) to 1 (full) drawn by the renderer as
// a bar facing the camera, centred on its object's position. Values outside [0, 1] are kept as
// given (a killing hit may set a fill below 0) but show clamped: below 0 empty, above 1 full.
// Whether the bar shows at all is its object's active flag.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class HealthBar : public Component {
 public:
  /// Sets the fill to where `current` lies between `min` (empty) and `max` (full). With
  /// `max` equal to `min` the bar is full when `current` reaches `max`, else empty.
  void UpdateBar(float current, float min, float max);
  /// The fill as given, possibly outside [0, 1].
  float Fill() const { return _fill; }
  void SetFill(float fill) { _fill = fill; }
  /// What the bar shows: the fill clamped to [0, 1] (NaN shows empty).
  float ShownFill() const;

  /// World units: width and height of the whole bar. Default 1 × 0.15.
  Vec2 Size() const { return _size; }
  void SetSize(Vec2 size) { _size = glm::max(size, Vec2(0.0f)); }
  /// RGBA of the filled part and of the empty part behind it.
  Vec4 FillColor() const { return _fillColor; }
  Vec4 BackgroundColor() const { return _backgroundColor; }
  void SetColors(Vec4 fill, Vec4 background);

 private:
  float _fill = 1.0f;
  Vec2 _size{1.0f, 0.15f};
  Vec4 _fillColor{0.2f, 0.85f, 0.25f, 1.0f};
  Vec4 _backgroundColor{0.1f, 0.1f, 0.1f, 0.8f};
};

}  // namespace engine
