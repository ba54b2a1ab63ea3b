#pragma once
// What the picture costs: antialiasing, the sun's shadow map and the meshes' detail. The window
// picks a default for the OpenGL renderer it gets (a software one, which draws every pixel on the
// CPU, gets the cheap end) and takes another at any time (GameWindow::SetQuality), for a
// settings menu. Nothing here is stored: the player's choice (engine::GraphicsQuality) is kept
// in the settings, and QualityFor turns it into one of these.
//
// Free of SDL and OpenGL, so app/ and menus can include it.

#include <string_view>

#include "engine/view/display_options.h"
#include "render/primitive_mesh.h"

namespace render {

struct RenderQuality {
  /// Antialiasing samples of the picture (1: none); clamped to what the driver offers.
  int msaaSamples = 4;
  /// Texels along each side of the sun's shadow map; at least 256.
  int shadowMapSize = 2048;
  /// The meshes the camera sees (the shadow map always uses the coarse ones).
  MeshDetail detail = MeshDetail::Full;
  /// Four shadow map taps per pixel for soft shadow edges, else one.
  bool softShadows = true;
  /// The 3D picture's size as a fraction of the window's (0.25 to 1): drawn smaller and stretched
  /// to the window by its one copy, while the UI is drawn on top at the window's own size.
  float renderScale = 1.0f;
  /// The sun casts shadows; without them no shadow map is drawn or read.
  bool shadows = true;
  /// The shadows come from the map drawn the frame before (one frame late, unseen at play
  /// speed), so a software renderer need not finish this frame's map before the picture starts.
  bool lateShadows = false;
  /// The sea is one flat sheet instead of a grid whose corners rise and fall with the waves (its
  /// ripples and glints are shaded per pixel either way). The grid's corners stand far apart, so
  /// its waves barely show, and on a software renderer its triangles cost more than they show.
  bool calmWater = false;

  bool operator==(const RenderQuality&) const = default;
};

/// Whether GL_RENDERER names a renderer that runs on the CPU (Mesa's llvmpipe, softpipe, swrast).
bool IsSoftwareRenderer(std::string_view glRenderer);

/// The default for a renderer: on a software renderer no antialiasing, a 512 shadow map read a
/// frame late (lateShadows), one shadow tap, calm water and the 3D picture at half the window's
/// size; else 4 samples, 2048, soft shadows, waves and the full size; the full meshes on both.
RenderQuality DefaultQuality(std::string_view glRenderer);

/// The player's choice on a renderer: Auto is DefaultQuality; Low the cheapest picture that
/// still reads (no antialiasing or shadows, the coarse meshes, calm water, half size); High 4 samples, a
/// 2048 map with soft shadows, the full meshes and size.
RenderQuality QualityFor(engine::GraphicsQuality choice, std::string_view glRenderer);

}  // namespace render
