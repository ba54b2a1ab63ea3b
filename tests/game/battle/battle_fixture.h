#pragma once
// A small battlefield: the hub (with a stand-in level loader), the unit spawner, flat ground,
// and towers of either side with the real catalogue and unit templates. Tests add lanes, units
// and water where they need them, and step the real frame loop.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "framework/flow/communicator.h"
#include "framework/flow/hub_links.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_spawner.h"
#include "game/level/water.h"
#include "runtime_fixture.h"
#include "stand_in_loader.h"
#include "game/physics_layers.h"
#include "tower_builder.h"

namespace battletest {

using engine::Vec3;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::UnitType;

using testsupport::StandInLoader;

/// Counts the hub's win and loss events.
struct Outcomes {
  int wins = 0;
  int losses = 0;
};

class BattleTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    outcomes = {};
    engine::GameObject& hubObject = Make("Communicator");
    hubObject.SetActive(false);
    hub = &hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    hub->EnableAppmetrica = false;
    auto& loader = Make("LevelLoader").AddComponent<StandInLoader>();
    hub->SetLevelLoader(&loader);
    hubObject.SetActive(true);
    spawner = &loader.gameObject().AddComponent<BattleBehaviour::UnitSpawner>();
    hub->OnWin.Subscribe(this, [this] { ++outcomes.wins; });
    hub->OnLoose.Subscribe(this, [this] { ++outcomes.losses; });

    content::RegisterBattleTemplates();
    content::ConfigureBattlePhysics();
    ASSERT_TRUE(UnitsBehaviour::UnitCatalogue::Load().Ok());

    engine::GameObject& ground = Make("Ground");
    ground.SetLayer(Layers::kTile);
    auto& box = ground.AddComponent<engine::BoxCollider>();
    box.SetSize({200.0f, 1.0f, 200.0f});
    box.SetCenter({0.0f, -0.5f, 0.0f});
  }

  static std::shared_ptr<const UnitsBehaviour::UnitInfo> Record(UnitType type) {
    return UnitsBehaviour::UnitCatalogue::Find(type);
  }

  /// A tower standing on the ground at `at` (its own object 0.9 up, as in the game), its spawn
  /// point 1.6 ahead along `ahead` (+1 or -1 z), offering every record of the catalogue.
  BattleBehaviour::ShopTower& MakeTower(PlayerType side, Vec3 at, float ahead, int maxHealth = 60,
                                       engine::Transform* parent = nullptr) {
    return testsupport::BuildTower(GetScene(), side, at, ahead, {.maxHealth = maxHealth, .parent = parent});
  }

  /// The usual pair: the player's tower at the origin, the enemy's `length` ahead along +z, and
  /// their lane.
  void MakeLane(float length = 12.0f, float x = 0.0f) {
    player = &MakeTower(PlayerType::Player, {x, 0.0f, 0.0f}, 1.0f);
    enemy = &MakeTower(PlayerType::Enemy, {x, 0.0f, length}, -1.0f);
    spawner->AddBridge(*player, *enemy);
    lane = spawner->Lanes().back();
  }

  /// A water surface at height `y` covering the square of side `size` around (x, z).
  engine::GameObject& MakeWater(Vec3 centre, float size = 6.0f) {
    engine::GameObject& water = Make("Water");
    water.SetLayer(Layers::kWater);
    water.transform().SetPosition(centre);
    auto& box = water.AddComponent<engine::BoxCollider>();
    box.SetSize({size, 1.0f, size});
    box.SetCenter({0.0f, -0.5f, 0.0f});
    water.AddComponent<Water>();
    return water;
  }

  /// Runs frames until at least one more physics step has run.
  void PhysicsStep() {
    auto& physics = engine::PhysicsWorld::Get();
    const int64_t before = physics.StepCount();
    while (physics.StepCount() == before) Frames(1);
  }
  /// Runs frames until `seconds` of game time have passed.
  void RunFor(double seconds) { Rt().RunFor(seconds); }
  double Now() { return Rt().GameTime(); }

  /// Copies of a template by its name that exist now.
  int CountNamed(const std::string& name) {
    int n = 0;
    for (engine::GameObject* root : GetScene().Roots())
      if (root->Name() == name && root->Exists()) ++n;
    return n;
  }

  static float Distance(const UnitsBehaviour::IDamageable& a, const UnitsBehaviour::IDamageable& b) {
    return glm::distance(a.Transform().Position(), b.Transform().Position());
  }

  Tamsel::Scripts::Communicator* hub = nullptr;
  BattleBehaviour::UnitSpawner* spawner = nullptr;
  BattleBehaviour::ShopTower* player = nullptr;
  BattleBehaviour::ShopTower* enemy = nullptr;
  std::shared_ptr<BattleBehaviour::Bridge> lane;
  Outcomes outcomes;
};

}  // namespace battletest
