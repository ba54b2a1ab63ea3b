#pragma once
// A small scene for level construction: the hub, then the level loader with its unit spawner,
// levels made of tiles placed where a test wants them, and the sea.

#include <functional>
#include <string>
#include <vector>

#include "content/level_templates.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/view/virtual_camera.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"
#include "game/level/tile.h"
#include "runtime_fixture.h"

namespace leveltest {

using engine::Vec3;

/// What a test level holds: ground tiles and tower tiles at local positions.
struct LevelLayout {
  std::string name = "level";
  bool tutorial = false;
  std::vector<Vec3> tiles;
  std::vector<Vec3> towers;
  /// Extra objects on the tile layer: (position, box size); not tiles.
  std::vector<std::pair<Vec3, Vec3>> blocks;
};

inline engine::Prefab MakeLevel(const LevelLayout& layout) {
  return engine::Prefab(layout.name, [layout](engine::GameObject& root) {
    auto& level = root.AddComponent<LevelControl::Level>();
    level.IsTutorial = layout.tutorial;
    engine::Scene& scene = root.GetScene();
    for (Vec3 p : layout.tiles) scene.Instantiate(content::TilePrefab(), p, engine::kQuatIdentity, &root.transform());
    for (Vec3 p : layout.towers)
      scene.Instantiate(content::TowerTilePrefab(), p, engine::kQuatIdentity, &root.transform());
    for (auto [p, size] : layout.blocks) {
      engine::GameObject& block = scene.CreateObject("Block", &root.transform());
      block.SetLayer(content::kTileLayer);
      block.transform().SetLocalPosition(p);
      block.AddComponent<engine::BoxCollider>().SetSize(size);
    }
  });
}

/// A rectangle of ground tiles, columns `xs` by rows `zs`.
inline std::vector<Vec3> Grid(std::vector<float> xs, std::vector<float> zs) {
  std::vector<Vec3> out;
  for (float z : zs)
    for (float x : xs) out.push_back({x, 0.0f, z});
  return out;
}

class LevelTest : public testsupport::RuntimeTest {
 protected:
  /// The hub first, then the loader with these levels; runs no frame. `configure` may change the
  /// loader's scene data before it wakes.
  LevelControl::LevelLoader& MakeScene(const std::vector<LevelLayout>& levels,
                                       const std::function<void(LevelControl::LevelLoader&)>& configure = {}) {
    engine::GameObject& hubObject = Make("Communicator");
    hubObject.SetActive(false);
    hub = &hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    hub->EnableAppmetrica = false;
    engine::GameObject& loaderObject = Make("LevelLoader");
    loaderObject.SetActive(false);
    spawner = &loaderObject.AddComponent<BattleBehaviour::UnitSpawner>();
    loader = &loaderObject.AddComponent<LevelControl::LevelLoader>();
    for (const auto& l : levels) loader->Levels.push_back({MakeLevel(l), l.tutorial});
    loader->_enemyTower = content::EnemyTowerPrefab();
    for (auto* camera : {&loader->_levelCamera, &loader->_highCamera, &loader->_standartCamera})
      *camera = &Make("camera").AddComponent<engine::VirtualCamera>();
    player = &Make("player");
    player->SetActive(false);
    loader->_player = player;
    if (configure) configure(*loader);
    hub->SetLevelLoader(loader);
    hubObject.SetActive(true);
    loaderObject.SetActive(true);
    return *loader;
  }

  LevelControl::Level& Game() { return *loader->GameLevel; }
  LevelControl::Level& Enemy() { return *loader->EnemyLevel(); }
  int CountLevels() { return static_cast<int>(GetScene().FindObjectsOfType<LevelControl::Level>(true).size()); }

  Tamsel::Scripts::Communicator* hub = nullptr;
  LevelControl::LevelLoader* loader = nullptr;
  BattleBehaviour::UnitSpawner* spawner = nullptr;
  engine::GameObject* player = nullptr;
};

}  // namespace leveltest
