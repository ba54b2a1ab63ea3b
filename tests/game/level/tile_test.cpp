// Wall trimming: a wall with ground beyond it goes, one over water or over nothing stays.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/level/water.h"
#include "level_fixture.h"

using namespace leveltest;

class TileTest : public testsupport::RuntimeTest {};

TEST_F(TileTest, WallsStayOnlyOverWaterOrNothing) {
  // Ground at +x, water at -x, nothing at +z or -z.
  engine::Scene& scene = GetScene();
  scene.Instantiate(content::TilePrefab(), {2, 0, 0}, engine::kQuatIdentity);
  scene.Instantiate(content::WaterPrefab(), {-2, 0, 0}, engine::kQuatIdentity);
  engine::GameObject& tile = scene.Instantiate(content::TilePrefab(), {0, 0, 0}, engine::kQuatIdentity);
  auto colliders = tile.GetComponents<engine::Collider>();
  ASSERT_EQ(colliders.size(), 5u);
  EXPECT_TRUE(colliders[0]->Enabled()) << "the ground";
  struct Wall {
    const char* side;
    size_t index;
    bool on;
  };
  const Wall walls[] = {{"+z, over nothing", 1, true},
                        {"-z, over nothing", 2, true},
                        {"+x, over ground", 3, false},
                        {"-x, over water", 4, true}};
  for (const auto& w : walls) EXPECT_EQ(colliders[w.index]->Enabled(), w.on) << w.side;
}

TEST_F(TileTest, ATileWithOneColliderKeepsIt) {
  engine::GameObject& tile = Make("tile");
  tile.AddComponent<engine::BoxCollider>();
  tile.AddComponent<Tile>();
  EXPECT_TRUE(tile.GetComponent<engine::Collider>()->Enabled());
}
