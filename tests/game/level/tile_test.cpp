// Wall trimming: a wall with ground beyond it goes, one over water or over nothing stays.

#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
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

TEST_F(TileTest, UnitsAndBodiesWhereTheLevelIsBuiltDecideNoWall) {
  // What a last level left behind: a unit standing beyond the +z edge, over nothing, and a
  // body floating on the water at -x. The probe looks through both at what lies below.
  engine::Scene& scene = GetScene();
  scene.Instantiate(content::TilePrefab(), {2, 0, 0}, engine::kQuatIdentity);
  scene.Instantiate(content::WaterPrefab(), {-2, 0, 0}, engine::kQuatIdentity);
  engine::GameObject& unit = Make("Unit");
  unit.SetLayer(9);
  unit.transform().SetPosition({0.0f, 0.0f, 2.0f});
  unit.AddComponent<engine::Rigidbody>().SetFreezeRotation(true);
  auto& capsule = unit.AddComponent<engine::CapsuleCollider>();
  capsule.SetRadius(0.3f);
  capsule.SetHeight(1.6f);
  capsule.SetCenter({0.0f, 0.8f, 0.0f});
  engine::GameObject& body = Make("Body");
  body.SetLayer(12);
  body.transform().SetPosition({-1.5f, -0.6f, 0.0f});
  body.AddComponent<engine::Rigidbody>();
  body.AddComponent<engine::BoxCollider>().SetSize({1.2f, 0.4f, 1.2f});

  engine::GameObject& tile = scene.Instantiate(content::TilePrefab(), {0, 0, 0}, engine::kQuatIdentity);
  auto colliders = tile.GetComponents<engine::Collider>();
  ASSERT_EQ(colliders.size(), 5u);
  EXPECT_TRUE(colliders[1]->Enabled()) << "+z: a unit over nothing";
  EXPECT_FALSE(colliders[3]->Enabled()) << "+x: ground";
  EXPECT_TRUE(colliders[4]->Enabled()) << "-x: a body over water";
}

TEST_F(TileTest, TheGroundIsTheLargestColliderWhereverItComesInTheList) {
  // Walls first, the ground last; ground beyond +x, nothing beyond -x.
  GetScene().Instantiate(content::TilePrefab(), {2, 0, 0}, engine::kQuatIdentity);
  engine::GameObject& tile = Make("tile");
  tile.SetLayer(11);
  auto& east = tile.AddComponent<engine::BoxCollider>();
  east.SetCenter({1.0f, 0.75f, 0.0f});
  east.SetSize({0.2f, 1.5f, 2.0f});
  auto& west = tile.AddComponent<engine::BoxCollider>();
  west.SetCenter({-1.0f, 0.75f, 0.0f});
  west.SetSize({0.2f, 1.5f, 2.0f});
  auto& ground = tile.AddComponent<engine::BoxCollider>();
  ground.SetCenter({0.0f, -0.5f, 0.0f});
  ground.SetSize({2.0f, 1.0f, 2.0f});
  tile.AddComponent<Tile>();
  EXPECT_TRUE(ground.Enabled()) << "the ground";
  EXPECT_FALSE(east.Enabled()) << "+x, over ground";
  EXPECT_TRUE(west.Enabled()) << "-x, over nothing";
}

TEST_F(TileTest, ATileWithOneColliderKeepsIt) {
  engine::GameObject& tile = Make("tile");
  tile.AddComponent<engine::BoxCollider>();
  tile.AddComponent<Tile>();
  EXPECT_TRUE(tile.GetComponent<engine::Collider>()->Enabled());
}
