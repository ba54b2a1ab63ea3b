#pragma once
// A tower as the battle and shop tests build it: standing on the ground at `at` (its own object
// 0.9 up, as in the game), a 1.5 × 3 × 1.5 box for a model, its spawn point 1.6 ahead along
// `ahead` (+1 or -1 z), a health bar, the real hit effect, and the catalogue's records unless
// told otherwise. The catalogue and the battle templates must be loaded first.

#include <memory>
#include <vector>

#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/health_bar.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_catalogue.h"
#include "game/battle/unit_info.h"

namespace testsupport {

struct TowerOptions {
  int maxHealth = 60;
  /// Empty: every record of the catalogue.
  std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>> records;
  engine::Transform* parent = nullptr;
  /// Where bought pieces fly to, above the tower's own object.
  float collectionHeight = 0.0f;
};

inline BattleBehaviour::ShopTower& BuildTower(engine::Scene& scene, UnitsBehaviour::PlayerType side, engine::Vec3 at,
                                              float ahead, TowerOptions options = {}) {
  engine::GameObject& object =
      scene.CreateObject(side == UnitsBehaviour::PlayerType::Player ? "PlayerTower" : "EnemyTower", options.parent);
  object.transform().SetPosition(at + engine::Vec3(0.0f, 0.9f, 0.0f));
  object.SetActive(false);
  auto& tower = object.AddComponent<BattleBehaviour::ShopTower>();
  tower.PlayerType = side;
  tower._maxHealth = options.maxHealth;
  tower._effectsOnHit = {content::HitEffectPrefab()};
  tower._unitInfos = options.records.empty() ? UnitsBehaviour::UnitCatalogue::All() : std::move(options.records);
  engine::GameObject& model = scene.CreateObject("Model", &object.transform());
  model.transform().SetLocalPosition({0.0f, -0.9f, 0.0f});
  auto& body = model.AddComponent<engine::BoxCollider>();
  body.SetSize({1.5f, 3.0f, 1.5f});
  body.SetCenter({0.0f, 1.5f, 0.0f});
  tower._tower = &model;
  engine::GameObject& spawn = scene.CreateObject("SpawnPoint", &object.transform());
  spawn.transform().SetLocalPosition({0.0f, -0.85f, 1.6f * ahead});
  tower.SpawnPoint = &spawn;
  engine::GameObject& collection = scene.CreateObject("CollectionPoint", &object.transform());
  if (options.collectionHeight != 0.0f) collection.transform().SetLocalPosition({0.0f, options.collectionHeight, 0.0f});
  tower.CollectionPoint = &collection;
  scene.CreateObject("HealthBar", &object.transform()).AddComponent<engine::HealthBar>();
  object.SetActive(true);
  return tower;
}

}  // namespace testsupport
