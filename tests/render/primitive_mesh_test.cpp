// The generated shapes: inside their unit cube, indices in range, every triangle facing out
// (the renderer culls back faces, so an inward triangle is a hole), and the capsule's halves
// marked for stretching.

#include <gtest/gtest.h>

#include <string>

#include "render/primitive_mesh.h"

namespace {

using engine::PrimitiveShape;
using engine::Vec3;

// Generates each primitive mesh and checks its raw vertices and indices on the CPU, with no window
// or OpenGL context. One parameterised test runs for each shape and detail level listed in the
// suite: it first bounds the vertices, then walks the index list three at a time and compares each
// triangle's winding with an outward direction. Two plain tests cover the stretch value stored
// with each vertex, which the parameterised test does not look at.
Vec3 Position(const render::MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

struct ShapeCase {
  PrimitiveShape shape;
  render::MeshDetail detail;
  const char* name;
  // A floor rather than an exact count, so a shape may gain triangles without breaking the test.
  int minTriangles;
};

class PrimitiveMeshTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshTest, FitsTheUnitCubeAndFacesOutward) {
  const render::MeshData mesh = render::GeneratePrimitive(GetParam().shape, GetParam().detail);
  // Fatal on failure, because the triangle loop below reads indices i + 1 and i + 2 and needs
  // whole triples.
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  EXPECT_GE(static_cast<int>(mesh.indices.size() / 3), GetParam().minTriangles);
  // The bounds start inverted, so a mesh with no vertices keeps low at 1e9 and fails the reach
  // checks.
  Vec3 low(1e9f), high(-1e9f);
  for (const auto& v : mesh.vertices) {
    low = glm::min(low, Position(v));
    high = glm::max(high, Position(v));
  }
  // Inside the cube, and filling it: round shapes with few sides fall a little short of its
  // faces (a coarse ball is an icosahedron).
  const float reach = GetParam().detail == render::MeshDetail::Full ? 0.45f : 0.4f;
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(low[axis], -0.5f - 1e-5f) << "axis " << axis;
    EXPECT_LE(high[axis], 0.5f + 1e-5f) << "axis " << axis;
    // The plane has no height: its y must be exactly 0, and the reach checks are skipped for that
    // axis only.
    if (axis == 1 && GetParam().shape == PrimitiveShape::Plane) {
      EXPECT_EQ(low.y, 0.0f);
      EXPECT_EQ(high.y, 0.0f);
      continue;
    }
    EXPECT_LT(low[axis], -reach) << "axis " << axis;
    EXPECT_GT(high[axis], reach) << "axis " << axis;
  }
  int inward = 0, degenerate = 0;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const Vec3 a = Position(mesh.vertices[mesh.indices[i]]);
    const Vec3 b = Position(mesh.vertices[mesh.indices[i + 1]]);
    const Vec3 c = Position(mesh.vertices[mesh.indices[i + 2]]);
    const Vec3 n = glm::cross(b - a, c - a);
    // The cross product's length is twice the triangle's area, so a near-zero one has no usable
    // direction to test.
    if (glm::length(n) < 1e-9f) {
      ++degenerate;  // the capsule's equator, where its halves part
      continue;
    }
    // Every shape is convex around its centre; the plane faces up.
    const Vec3 out = GetParam().shape == PrimitiveShape::Plane ? Vec3(0, 1, 0) : (a + b + c) / 3.0f;
    // A dot product of exactly 0 counts as inward too. That is why the plane needs a fixed up
    // vector: its centroids lie in its own surface, so their dot product with the normal would be
    // 0.
    if (glm::dot(n, out) <= 0.0f) ++inward;
  }
  EXPECT_EQ(inward, 0) << GetParam().name;
  if (GetParam().shape != PrimitiveShape::Capsule) {
    EXPECT_EQ(degenerate, 0) << GetParam().name;
  }
}

// The last argument turns each case's name into the test's suffix. GoogleTest accepts only unique
// names made of letters, digits and underscores there, hence "coarse_box".
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshTest,
                         ::testing::Values(ShapeCase{PrimitiveShape::Box, render::MeshDetail::Full, "box", 12},
                                           ShapeCase{PrimitiveShape::Sphere, render::MeshDetail::Full, "sphere", 80},
                                           ShapeCase{PrimitiveShape::Capsule, render::MeshDetail::Full, "capsule", 100},
                                           ShapeCase{PrimitiveShape::Cylinder, render::MeshDetail::Full, "cylinder", 40},
                                           ShapeCase{PrimitiveShape::Cone, render::MeshDetail::Full, "cone", 20},
                                           ShapeCase{PrimitiveShape::Plane, render::MeshDetail::Full, "plane", 2},
                                           ShapeCase{PrimitiveShape::Box, render::MeshDetail::Coarse, "coarse_box", 12},
                                           ShapeCase{PrimitiveShape::Sphere, render::MeshDetail::Coarse, "coarse_sphere", 20},
                                           ShapeCase{PrimitiveShape::Capsule, render::MeshDetail::Coarse, "coarse_capsule", 30},
                                           ShapeCase{PrimitiveShape::Cylinder, render::MeshDetail::Coarse, "coarse_cylinder", 24},
                                           ShapeCase{PrimitiveShape::Cone, render::MeshDetail::Coarse, "coarse_cone", 10},
                                           ShapeCase{PrimitiveShape::Plane, render::MeshDetail::Coarse, "coarse_plane", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMesh, CapsuleHalvesStretchApart) {
  for (auto detail : {render::MeshDetail::Full, render::MeshDetail::Coarse}) {
  const render::MeshData mesh = render::GeneratePrimitive(PrimitiveShape::Capsule, detail);
  int up = 0, down = 0;
  for (const auto& v : mesh.vertices) {
    // Vertices within 1e-4 of the equator skip both sign checks, since either half may own them;
    // the counts below cover them.
    if (v.position[1] > 1e-4f) {
      EXPECT_EQ(v.stretch, 1.0f);
    }
    if (v.position[1] < -1e-4f) {
      EXPECT_EQ(v.stretch, -1.0f);
    }
    up += v.stretch > 0 ? 1 : 0;
    down += v.stretch < 0 ? 1 : 0;
  }
  EXPECT_EQ(up, down);  // both halves have an equator ring, so the side can open between them
  }
}

// Stretch must be exactly 0 here, and the first vertex that differs ends the test. The detail
// argument is left to its default.
TEST(PrimitiveMesh, OnlyTheCapsuleStretches) {
  for (auto shape : {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder, PrimitiveShape::Cone,
                     PrimitiveShape::Plane})
    for (const auto& v : render::GeneratePrimitive(shape).vertices) ASSERT_EQ(v.stretch, 0.0f);
}

}  // namespace
