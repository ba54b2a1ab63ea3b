// The mesh renderer component as plain data: its world bounds (which resource points use to
// find a part's centre) and the list of renderers the window draws.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/palette.h"
#include "engine/core/game_object.h"
#include "engine/view/mesh_renderer.h"
#include "runtime_fixture.h"

namespace {

using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::Vec3;

class MeshRendererTest : public testsupport::RuntimeTest {
 protected:
  MeshRenderer& Make(PrimitiveShape shape, Vec3 size, engine::Transform* parent = nullptr) {
    return RuntimeTest::Make("Part", parent).AddComponent<MeshRenderer>(shape, size, content::Palette::kRock);
  }
  static bool Listed(const MeshRenderer& r) {
    const auto& all = MeshRenderer::Enabled();
    return std::find(all.begin(), all.end(), &r) != all.end();
  }
};

void ExpectVec(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(MeshRendererTest, WorldBoundsFollowPoseScaleAndMeshOffset) {
  engine::GameObject& root = RuntimeTest::Make("Root");
  root.transform().SetPosition({10, 0, 0});
  root.transform().SetLocalScale({2, 2, 2});
  auto& box = Make(PrimitiveShape::Box, {2, 1, 1}, &root.transform());
  box.transform().SetLocalPosition({0, 1, 0});
  // Turned a quarter about y: its long side now runs along z.
  box.transform().SetLocalEulerAngles({0, 90, 0});
  MeshRenderer::Bounds b = box.WorldBounds();
  ExpectVec(b.center, {10, 2, 0});
  ExpectVec(b.extents, {1, 1, 2});
  ExpectVec(b.Min(), {9, 1, -2});

  // A pivot at the foot: the shape sits above its object.
  box.SetMeshOffset({0, 0.5f, 0});
  b = box.WorldBounds();
  ExpectVec(b.center, {10, 3, 0});

  // A capsule's size is its whole height, caps included.
  auto& capsule = Make(PrimitiveShape::Capsule, {0.5f, 2.0f, 0.5f});
  ExpectVec(capsule.WorldBounds().extents, {0.25f, 1.0f, 0.25f});
  // A plane is flat whatever its size says on y.
  auto& plane = Make(PrimitiveShape::Plane, {4, 9, 4});
  ExpectVec(plane.WorldBounds().extents, {2, 0, 2});
}

TEST_F(MeshRendererTest, TheDrawnListHoldsExactlyTheEnabledActiveOnes) {
  auto& a = Make(PrimitiveShape::Box, Vec3(1));
  auto& b = Make(PrimitiveShape::Sphere, Vec3(1));
  auto& c = Make(PrimitiveShape::Cone, Vec3(1));
  EXPECT_TRUE(Listed(a) && Listed(b) && Listed(c));
  b.SetEnabled(false);
  EXPECT_FALSE(Listed(b));
  EXPECT_TRUE(Listed(a) && Listed(c)) << "closing the gap keeps the others";
  c.gameObject().SetActive(false);
  EXPECT_FALSE(Listed(c));
  b.SetEnabled(true);
  c.gameObject().SetActive(true);
  EXPECT_TRUE(Listed(b) && Listed(c));
  engine::DestroyImmediate(a.gameObject());
  EXPECT_EQ(MeshRenderer::Enabled().size(), 2u);
  EXPECT_TRUE(Listed(b) && Listed(c));
  // An inactive template part is not drawn until its object becomes active.
  engine::GameObject& hidden = RuntimeTest::Make("Hidden");
  hidden.SetActive(false);
  auto& part = hidden.AddComponent<MeshRenderer>();
  EXPECT_FALSE(Listed(part));
  hidden.SetActive(true);
  EXPECT_TRUE(Listed(part));
}

TEST_F(MeshRendererTest, TheListEmptiesWithTheScene) {
  Make(PrimitiveShape::Box, Vec3(1));
  Make(PrimitiveShape::Box, Vec3(1));
  runtime.reset();  // the next test's runtime must not see these
  EXPECT_TRUE(MeshRenderer::Enabled().empty());
  runtime = std::make_unique<engine::Runtime>(options);
}

TEST_F(MeshRendererTest, FadesThroughItsAlpha) {
  auto& r = Make(PrimitiveShape::Box, Vec3(1));
  engine::Fadeable& fade = r;
  fade.SetAlpha(0.25f);
  EXPECT_FLOAT_EQ(r.Color().a, 0.25f);
  EXPECT_FLOAT_EQ(r.Color().r, content::Palette::kRock.r) << "only the alpha changes";
}

}  // namespace
