/*
 * Keeps the outline width within 0 to kMaxWidth: 12 becomes 10.
 */
#include "engine/view/outline.h"

#include <algorithm>

namespace engine {

void Outline::SetWidth(float pixels) { _width = std::clamp(pixels, 0.0f, kMaxWidth); }

}  // namespace engine
