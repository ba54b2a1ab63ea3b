#pragma once
// A picture in memory (8-bit RGBA, top row first) and writing it as PNG.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/result.h"

namespace render {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  /// The pixel at column x and row y counted from the top; (0, 0, 0, 0) outside the picture.
  Rgba At(int x, int y) const;
  bool Empty() const { return width <= 0 || height <= 0; }
};

/// Writes `image` as a PNG, creating the folder if needed.
engine::Status WritePng(const Image& image, const std::filesystem::path& path);

}  // namespace render
