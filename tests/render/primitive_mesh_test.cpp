// The generated shapes: inside their unit cube, indices in range, every triangle facing out
// (the renderer culls back faces, so an inward triangle is a hole), and the capsule's halves
// marked for stretching.

#include <gtest/gtest.h>

#include <string>

#include "render/primitive_mesh.h"

namespace {

using engine::PrimitiveShape;
using engine::Vec3;

Vec3 Position(const render::MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

struct ShapeCase {
  PrimitiveShape shape;
  const char* name;
  int minTriangles;
};

class PrimitiveMeshTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveMeshTest, FitsTheUnitCubeAndFacesOutward) {
  const render::MeshData mesh = render::GeneratePrimitive(GetParam().shape);
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  EXPECT_GE(static_cast<int>(mesh.indices.size() / 3), GetParam().minTriangles);
  Vec3 low(1e9f), high(-1e9f);
  for (const auto& v : mesh.vertices) {
    low = glm::min(low, Position(v));
    high = glm::max(high, Position(v));
  }
  // Inside the cube, and filling it (round shapes with an odd number of sides fall a little
  // short of the cube's faces on z).
  EXPECT_GE(low.x, -0.5f - 1e-5f);
  EXPECT_LE(high.x, 0.5f + 1e-5f);
  EXPECT_GE(low.z, -0.5f - 1e-5f);
  EXPECT_LE(high.z, 0.5f + 1e-5f);
  EXPECT_LT(low.x, -0.45f);
  EXPECT_GT(high.x, 0.45f);
  EXPECT_LT(low.z, -0.45f);
  EXPECT_GT(high.z, 0.45f);
  if (GetParam().shape == PrimitiveShape::Plane) {
    EXPECT_EQ(low.y, 0.0f);
    EXPECT_EQ(high.y, 0.0f);
  } else {
    EXPECT_NEAR(low.y, -0.5f, 1e-5f);
    EXPECT_NEAR(high.y, 0.5f, 1e-5f);
  }
  int inward = 0, degenerate = 0;
  for (size_t i = 0; i < mesh.indices.size(); i += 3) {
    ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
    const Vec3 a = Position(mesh.vertices[mesh.indices[i]]);
    const Vec3 b = Position(mesh.vertices[mesh.indices[i + 1]]);
    const Vec3 c = Position(mesh.vertices[mesh.indices[i + 2]]);
    const Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-9f) {
      ++degenerate;  // the capsule's poles and equator seam, harmless
      continue;
    }
    // Every shape is convex around its centre; the plane faces up.
    const Vec3 out = GetParam().shape == PrimitiveShape::Plane ? Vec3(0, 1, 0) : (a + b + c) / 3.0f;
    if (glm::dot(n, out) <= 0.0f) ++inward;
  }
  EXPECT_EQ(inward, 0) << GetParam().name;
  if (GetParam().shape != PrimitiveShape::Capsule) {
    EXPECT_EQ(degenerate, 0) << GetParam().name;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshTest,
                         ::testing::Values(ShapeCase{PrimitiveShape::Box, "box", 12},
                                           ShapeCase{PrimitiveShape::Sphere, "sphere", 80},
                                           ShapeCase{PrimitiveShape::Capsule, "capsule", 100},
                                           ShapeCase{PrimitiveShape::Cylinder, "cylinder", 40},
                                           ShapeCase{PrimitiveShape::Cone, "cone", 20},
                                           ShapeCase{PrimitiveShape::Plane, "plane", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMesh, CapsuleHalvesStretchApart) {
  const render::MeshData mesh = render::GeneratePrimitive(PrimitiveShape::Capsule);
  int up = 0, down = 0;
  for (const auto& v : mesh.vertices) {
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

TEST(PrimitiveMesh, OnlyTheCapsuleStretches) {
  for (auto shape : {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder, PrimitiveShape::Cone,
                     PrimitiveShape::Plane})
    for (const auto& v : render::GeneratePrimitive(shape).vertices) ASSERT_EQ(v.stretch, 0.0f);
}

}  // namespace
