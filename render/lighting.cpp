#include "render/lighting.h"

namespace render {

engine::Vec3 SunDirection() {
  // Late-morning height: long enough shadows to read shapes, short enough to keep them near.
  static const engine::Vec3 direction = glm::normalize(engine::Euler(52.0f, -35.0f, 0.0f) * engine::kVecForward);
  return direction;
}

}  // namespace render
