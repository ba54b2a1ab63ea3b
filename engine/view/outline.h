#pragma once
// An outline highlight: while enabled (and its object active) the renderer draws a band of
// `Width()` pixels in `Color()` around the meshes of this object and its children. Headless
// runs keep it as data.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Outline : public Component {
 public:
  static constexpr float kMaxWidth = 10.0f;

  Vec4 Color() const { return _color; }
  void SetColor(Vec4 color) { _color = color; }
  /// Pixels, 0 to kMaxWidth.
  float Width() const { return _width; }
  void SetWidth(float pixels);
  /// Drawn this frame.
  bool IsShown() const { return IsActiveAndEnabled(); }

 private:
  Vec4 _color{1.0f, 1.0f, 1.0f, 1.0f};
  float _width = 2.0f;
};

}  // namespace engine
