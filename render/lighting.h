#pragma once
// The scene's one light, the sun. Free of OpenGL so tests and tools can aim at its shadows.

#include "engine/core/math.h"

namespace render {

/// The direction sunlight travels in (world space, unit length): from high behind the right
/// shoulder of a camera looking along +z, so shadows fall away from it and to the left.
engine::Vec3 SunDirection();

}  // namespace render
