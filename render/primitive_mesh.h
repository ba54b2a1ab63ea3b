#pragma once
// The primitive shapes as triangle lists, generated in code. Every shape fits the cube
// [-0.5, 0.5]^3 around the origin (the plane lies flat at y = 0), so a renderer's size scales it.
// Triangles wind so that (b - a) x (c - a) points out of the shape.
//
// The capsule is a sphere of diameter 1 cut at its equator: `stretch` is -1 on the lower half
// and +1 on the upper half (the equator ring is there twice), and the vertex shader pushes the
// halves apart to make its height.

#include <cstdint>
#include <vector>

#include "engine/view/mesh_renderer.h"

namespace render {

struct MeshVertex {
  float position[3];
  float normal[3];
  float stretch;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

/// Full: what the camera sees. Coarse: fewer faces of the same outline, for the shadow map,
/// where the soft edges hide the difference.
enum class MeshDetail { Full, Coarse };

/// The box has a vertex per face corner with the face's normal. The sphere, cylinder and cone
/// share their corners between faces and are drawn faceted (IsFaceted): the shader takes each
/// face's normal from the triangle itself. The capsule and the plane are smooth.
MeshData GeneratePrimitive(engine::PrimitiveShape shape, MeshDetail detail = MeshDetail::Full);
bool IsFaceted(engine::PrimitiveShape shape);

/// The number of shapes in engine::PrimitiveShape.
inline constexpr int kPrimitiveCount = 6;

}  // namespace render
