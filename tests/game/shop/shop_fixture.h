#pragma once
// A small shop: the hub (with a level list that builds nothing), the unit spawner, flat ground,
// the backpack, and on demand a lane of two towers, the character with its buying processor and
// camera changer, the real shop panel, tower tiles with their shop zones, and a player level of
// tiles holding resource points for the panel's level-start choice.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/level_templates.h"
#include "content/shop_panel.h"
#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/motion/tween.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/health_bar.h"
#include "engine/view/render_settings.h"
#include "engine/view/virtual_camera.h"
#include "framework/flow/communicator.h"
#include "framework/flow/hub_links.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_info.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"
#include "game/level/tile.h"
#include "game/player/back_pack.h"
#include "game/player/resource_point.h"
#include "game/shop/buying_processor.h"
#include "game/shop/camera_changer.h"
#include "game/shop/shop_button.h"
#include "game/shop/shop_buttons.h"
#include "game/shop/shop_item.h"
#include "kits/haptics/haptics.h"
#include "runtime_fixture.h"
#include "stand_in_loader.h"
#include "tower_builder.h"

namespace shoptest {

using engine::Vec3;
using ResourceBehaviour::ResourceType;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::UnitType;
using UnitsBehaviour::Player::BackPack;

using testsupport::StandInLoader;

/// The character's shop parts: the buying processor with its spawn point, the camera changer
/// with the two cameras, on a character motor whose capsule the zones see.
struct Character {
  engine::GameObject* object = nullptr;
  engine::CharacterMotor* motor = nullptr;
  Shop::BuyingProcessor* processor = nullptr;
  Shop::CameraChanger* changer = nullptr;
  engine::GameObject* spawnPoint = nullptr;
  engine::VirtualCamera* standart = nullptr;
  engine::VirtualCamera* hight = nullptr;
};

class ShopTest : public testsupport::RuntimeTest {
 protected:
  static constexpr double kFrame = engine::Runtime::kSimulatedFrame;

  void SetUp() override {
    RuntimeTest::SetUp();
    engine::GameObject& hubObject = Make("Communicator");
    hubObject.SetActive(false);
    hub = &hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    hub->EnableAppmetrica = false;
    auto& stand = Make("StandInLoader").AddComponent<StandInLoader>();
    hub->SetLevelLoader(&stand);
    hubObject.SetActive(true);

    content::RegisterBattleTemplates();
    content::ConfigureBattlePhysics();
    ASSERT_TRUE(UnitsBehaviour::UnitCatalogue::Load().Ok());

    // The real loader, only for the panel to read the player's level from.
    engine::GameObject& loaderObject = Make("LevelLoader");
    spawner = &loaderObject.AddComponent<BattleBehaviour::UnitSpawner>();
    loader = &loaderObject.AddComponent<LevelControl::LevelLoader>();

    engine::GameObject& ground = Make("Ground");
    ground.SetLayer(content::kTileLayer);
    auto& box = ground.AddComponent<engine::BoxCollider>();
    box.SetSize({200.0f, 1.0f, 200.0f});
    box.SetCenter({0.0f, -0.5f, 0.0f});

    backPack = &Make("BackPack").AddComponent<BackPack>();
    engine::RenderSettings::Get().SetFogEndDistance(Shop::CameraChanger::FogStart);
  }

  static std::shared_ptr<const UnitsBehaviour::UnitInfo> Record(UnitType type) {
    return UnitsBehaviour::UnitCatalogue::Find(type);
  }
  /// A copy of the catalogue's record of `type` at another price.
  static std::shared_ptr<const UnitsBehaviour::UnitInfo> Priced(UnitType type, int price) {
    auto record = std::make_shared<UnitsBehaviour::UnitInfo>(*Record(type));
    record->Price = price;
    return record;
  }

  /// A tower on the ground at `at` (see BuildTower), its collection point 3 up, offering
  /// `records` (default: the catalogue).
  BattleBehaviour::ShopTower& MakeTower(PlayerType side, Vec3 at, float ahead,
                                       std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>> records = {}) {
    return testsupport::BuildTower(GetScene(), side, at, ahead,
                                   {.records = std::move(records), .collectionHeight = 2.1f});
  }

  /// The player's tower at `at`, the enemy's 12 ahead, and their lane.
  BattleBehaviour::ShopTower& MakeLane(Vec3 at = Vec3(0.0f),
                                       std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>> records = {}) {
    auto& player = MakeTower(PlayerType::Player, at, 1.0f, records);
    auto& enemy = MakeTower(PlayerType::Enemy, at + Vec3(0.0f, 0.0f, 12.0f), -1.0f, records);
    spawner->AddBridge(player, enemy);
    return player;
  }

  /// The character standing at `at`, its pieces leaving 1.2 up and 0.3 ahead of it.
  Character MakeCharacter(Vec3 at) {
    Character c;
    c.object = &Make("Player");
    c.object->SetActive(false);
    c.motor = &c.object->AddComponent<engine::CharacterMotor>();
    c.motor->SetCapsuleDimensions(0.4f, 1.8f, 0.9f);
    c.motor->interpolate = false;
    c.spawnPoint = &Make("PiecesSpawnPoint", &c.object->transform());
    c.spawnPoint->transform().SetLocalPosition({0.0f, 1.2f, 0.3f});
    c.processor = &c.object->AddComponent<Shop::BuyingProcessor>();
    c.processor->_spawnPoint = c.spawnPoint;
    c.standart = &Make("StandartCamera").AddComponent<engine::VirtualCamera>();
    c.standart->SetPriority(1);
    c.hight = &Make("HighCamera").AddComponent<engine::VirtualCamera>();
    c.hight->SetPriority(0);
    c.changer = &c.object->AddComponent<Shop::CameraChanger>();
    c.changer->_standart = c.standart;
    c.changer->_hight = c.hight;
    c.object->SetActive(true);
    c.motor->SetPosition(at, true);
    return c;
  }
  /// Moves the character and runs until a physics step has seen it there.
  void Walk(Character& c, Vec3 to) {
    c.motor->SetPosition(to, true);
    PhysicsStep();
  }

  /// The game's shop panel, reading `loader`.
  Shop::ShopButtons& MakePanel() {
    content::AddShopPanel(GetScene(), *loader);
    panel = Shop::ShopButtons::Instance.Get();
    return *panel;
  }
  Shop::ShopButton& Button(UnitType type) {
    for (const auto& handle : panel->Buttons())
      if (handle->UnitInfo->UnitType == type) return *handle;
    ADD_FAILURE() << "no button for " << UnitsBehaviour::UnitTypeName(type);
    return *panel->Buttons().front();
  }
  engine::RectTransform& PanelRect() { return *panel->_shopPanel; }
  float PanelY() { return PanelRect().AnchoredPosition().y; }

  /// A player level at x = 100 with one tile per entry, each holding the resource points listed
  /// for it (first to last in its hierarchy), made the loader's game level.
  LevelControl::Level& MakeLevel(const std::vector<std::vector<ResourceType>>& tiles) {
    engine::GameObject& root = Make("Level");
    root.SetActive(false);
    auto& level = root.AddComponent<LevelControl::Level>();
    for (size_t i = 0; i < tiles.size(); ++i) {
      engine::GameObject& tile = Make("Tile" + std::to_string(i), &root.transform());
      tile.transform().SetPosition({100.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f});
      tile.AddComponent<engine::BoxCollider>().SetSize({2.0f, 1.0f, 2.0f});
      tile.AddComponent<Tile>();
      for (size_t k = 0; k < tiles[i].size(); ++k) {
        // The second point of a tile sits one level deeper: the first in hierarchy order is the
        // one on the tile's own prop.
        engine::Transform* parent = k == 0 ? &tile.transform() : &Make("Prop", &tile.transform()).transform();
        Make("Point", parent).AddComponent<ResourceBehaviour::ResourcePoint>().ResourceType = tiles[i][k];
      }
    }
    root.SetActive(true);
    loader->GameLevel = &level;
    return level;
  }
  /// A level offering every resource, then the game started (the backpack counts from here).
  void StartWithEveryResource() {
    MakeLevel({{ResourceType::Iron}, {ResourceType::Stone}, {ResourceType::Wood}});
    Frames(1);
    hub->StartLevel();
  }

  void Fill(ResourceType type, int amount) { backPack->Add(type, amount); }
  int Held(ResourceType type) { return backPack->GetAmount(type); }

  /// Runs frames until at least one more physics step has run.
  void PhysicsStep() {
    auto& physics = engine::PhysicsWorld::Get();
    const int64_t before = physics.StepCount();
    while (physics.StepCount() == before) Frames(1);
  }
  void RunFor(double seconds) { Rt().RunFor(seconds); }
  double Now() { return Rt().GameTime(); }

  /// Root objects of a template by its name that exist now.
  std::vector<engine::GameObject*> Named(const std::string& name) {
    std::vector<engine::GameObject*> found;
    for (engine::GameObject* root : GetScene().Roots())
      if (root->Name() == name && root->Exists()) found.push_back(root);
    return found;
  }
  static std::string PieceName(ResourceType type) {
    return std::string("ResourcePiece ") + ResourceBehaviour::ResourceName(type);
  }
  std::vector<UnitsBehaviour::Units::Unit*> Units() { return engine::FindObjectsOfType<UnitsBehaviour::Units::Unit>(); }
  static size_t Knocks() { return kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::RigidImpact); }
  static float Fog() { return engine::RenderSettings::Get().FogEndDistance(); }

  Tamsel::Scripts::Communicator* hub = nullptr;
  BattleBehaviour::UnitSpawner* spawner = nullptr;
  LevelControl::LevelLoader* loader = nullptr;
  BackPack* backPack = nullptr;
  Shop::ShopButtons* panel = nullptr;
};

}  // namespace shoptest
