#include "render/render_quality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace render {

bool IsSoftwareRenderer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

RenderQuality DefaultQuality(std::string_view glRenderer) {
  RenderQuality q;
  if (IsSoftwareRenderer(glRenderer)) {
    q.msaaSamples = 1;
    // The pixels are its cost (each sample and each shadow texel is filled on the CPU); the
    // meshes' few vertices are not, and the coarse ones facet the round shapes.
    q.shadowMapSize = 512;
    q.softShadows = false;
    // It would wait for this frame's map to be filled before it starts on the picture.
    q.lateShadows = true;
    q.calmWater = true;
    // What is left is shading each pixel of the meshes: a quarter of the pixels, stretched.
    q.renderScale = 0.5f;
  }
  return q;
}

RenderQuality QualityFor(engine::GraphicsQuality choice, std::string_view glRenderer) {
  switch (choice) {
    case engine::GraphicsQuality::Low: {
      RenderQuality q;
      q.msaaSamples = 1;
      q.shadows = false;
      q.softShadows = false;
      q.detail = MeshDetail::Coarse;
      q.calmWater = true;
      q.renderScale = 0.5f;
      return q;
    }
    case engine::GraphicsQuality::High: return RenderQuality{};
    case engine::GraphicsQuality::Auto: break;
  }
  return DefaultQuality(glRenderer);
}

}  // namespace render
