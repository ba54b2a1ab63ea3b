#pragma once
// Small value types shared by the UI elements and the draw list.

namespace engine {

/// Where a label's text sits in its rect.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// Simple: the whole picture. Filled: only FillAmount of it, by FillMethod.
enum class ImageType { Simple, Filled };

/// How a filled picture is cut. Origins (FillOrigin): Horizontal 0 left, 1 right; Vertical 0
/// bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).
enum class FillMethod { Horizontal, Vertical, Radial360 };

}  // namespace engine
