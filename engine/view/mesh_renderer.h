#pragma once
// What a scene object looks like: one primitive shape (box, sphere, capsule, cylinder, cone,
// plane) of a size, a colour, a surface style and an optional glow. Models are built from
// several of these on child objects. The window draws every enabled one whose object is active;
// headless runs keep them as plain data (world bounds still work).
//
// The game picks its colours from its own palette; the engine knows none by name.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/motion/tween_targets.h"

namespace engine {

/// A colour from 0xRRGGBB (sRGB), fully opaque.
constexpr Vec4 Rgb(uint32_t hex, float alpha = 1.0f) {
  return Vec4{static_cast<float>((hex >> 16) & 0xffu) / 255.0f, static_cast<float>((hex >> 8) & 0xffu) / 255.0f,
              static_cast<float>(hex & 0xffu) / 255.0f, alpha};
}


enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Cone, Plane };

/// How a surface is shaded.
enum class SurfaceStyle {
  /// Lit by the sun and the sky, casts and takes shadows.
  Standard,
  /// A ground tile: the top in the colour with darker bevelled edges, the sides in the detail colour.
  Tile,
  /// Moving water: the colour near, the detail colour deep, with glints of the sun.
  Water,
  /// Ore: the colour with veins of the detail colour through it.
  Veins,
  /// Flat colour, no light (effects, markers).
  Unlit,
};

class MeshRenderer : public Component, public Fadeable {
 public:
  MeshRenderer() = default;
  MeshRenderer(PrimitiveShape shape, Vec3 size, Vec4 color, SurfaceStyle surface = SurfaceStyle::Standard);

  /// Axis-aligned box in world space.
  struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size on each axis
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
  };

  PrimitiveShape Shape() const { return _shape; }
  void SetShape(PrimitiveShape shape) { _shape = shape; }
  /// Size in the object's local units, before its transform's scale: the box's edges; the
  /// sphere's, cylinder's and cone's diameters on x and z and height on y; the capsule's
  /// diameter on x and z and total height on y; the plane's x and z (y is unused).
  Vec3 Size() const { return _size; }
  void SetSize(Vec3 size) { _size = size; }

  /// Colour with alpha; below 1 the shape is drawn in the transparent pass.
  Vec4 Color() const { return _color; }
  void SetColor(Vec4 color) { _color = color; }
  /// The surface style's second colour (tile sides, deep water, ore veins).
  Vec4 DetailColor() const { return _detailColor; }
  void SetDetailColor(Vec4 color) { _detailColor = color; }
  SurfaceStyle Surface() const { return _surface; }
  void SetSurface(SurfaceStyle surface) { _surface = surface; }
  /// Light given off, added on top of the lit colour. Zero: none.
  Vec3 Emission() const { return _emission; }
  void SetEmission(Vec3 emission) { _emission = emission; }
  bool CastShadows() const { return _castShadows; }
  void SetCastShadows(bool cast) { _castShadows = cast; }

  /// Where the shape sits relative to its object (a part's pivot need not be its centre).
  Vec3 MeshOffset() const { return _meshOffset; }
  void SetMeshOffset(Vec3 offset) { _meshOffset = offset; }
  Quat MeshRotation() const { return _meshRotation; }
  void SetMeshRotation(Quat rotation) { _meshRotation = rotation; }

  float Alpha() const override { return _color.a; }
  void SetAlpha(float alpha) override { _color.a = alpha; }

  /// Unit primitive (fits in a cube of edge 1 at the origin) to the object's local space.
  Mat4 MeshMatrix() const;
  /// Unit primitive to world space.
  Mat4 WorldMatrix() const;
  /// The world box around the shape as it is posed now.
  Bounds WorldBounds() const;

  /// Every renderer that is enabled with its object active, in the order they became so
  /// (with gaps closed by moving the last one in). Read by the window each frame.
  static const std::vector<MeshRenderer*>& Enabled() { return _enabled; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  PrimitiveShape _shape = PrimitiveShape::Box;
  Vec3 _size{1.0f};
  Vec4 _color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 _detailColor{0.5f, 0.5f, 0.5f, 1.0f};
  SurfaceStyle _surface = SurfaceStyle::Standard;
  Vec3 _emission{0.0f};
  bool _castShadows = true;
  Vec3 _meshOffset{0.0f};
  Quat _meshRotation{1.0f, 0.0f, 0.0f, 0.0f};
  size_t _enabledIndex = 0;

  static inline std::vector<MeshRenderer*> _enabled;
};

}  // namespace engine
