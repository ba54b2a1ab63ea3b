/*
 * Reads single pixels with a bounds check and writes a picture as PNG, with failure returned as an
 * error.
 */
#include "render/image.h"

#include <stb_image_write.h>

#include <system_error>

namespace render {

Rgba Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Rows follow each other without padding: in a picture 10 wide, (3, 2) starts at byte (2 * 10 +
  // 3) * 4 = 92.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

engine::Status WritePng(const Image& image, const std::filesystem::path& path) {
  if (image.Empty()) return engine::Error{"no picture to write to " + path.string()};
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0)
    return engine::Error{"cannot write " + path.string()};
  return {};
}

}  // namespace render
