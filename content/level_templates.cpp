#include "content/level_templates.h"

#include <string>

#include "content/battle_feedback.h"
#include "content/bridge_model.h"
#include "content/palette.h"
#include "content/resource_templates.h"
#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/health_bar.h"
#include "engine/view/mesh_renderer.h"
#include "engine/view/outline.h"
#include "game/battle/level_ai.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_progress_bar.h"
#include "game/level/bridge_creator.h"
#include "game/level/enemy_tower.h"
#include "game/level/level.h"
#include "game/level/tile.h"
#include "game/level/water.h"
#include "game/shop/shop_item.h"

// Index:
//   1. parts: a shape, a child with a shape
//   2. tiles: ground tile, water, props on tiles
//   3. towers: the player's tower tile with its bridge and shop zone, the enemy tower
//   4. a level from its file

namespace content {

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::SurfaceStyle;
using engine::Vec3;
using engine::Vec4;
using LevelControl::CellKind;
using LevelControl::LevelFile;

namespace {

constexpr float kTile = LevelFile::kTileSize;
constexpr float kWallHeight = 1.5f;
constexpr float kWallThickness = 0.2f;
// Where a tower's units appear and its bridge leaves: in front of the tower, above the walls.
constexpr float kSpawnHeight = 1.8f;
constexpr float kSpawnAhead = 1.6f;
// The tower's own object (what units aim at and measure their reach to) stands halfway up to
// the bridge ends, so a unit coming off a bridge over the tile's wall is within reach of it.
constexpr float kTowerPivot = 0.9f;
// A bridge between spawn points 4 units apart sags this much: more and its ends are too steep
// for a unit to climb.
constexpr float kBridgeSag = 0.8f;
// Pixels of the tower's outline while the character stands in its shop zone.
constexpr float kOutlineWidth = 4.0f;

// --- 1. Parts -------------------------------------------------------------------------------

GameObject& Child(GameObject& parent, const std::string& name, Vec3 localPosition = Vec3(0.0f)) {
  GameObject& child = parent.GetScene().CreateObject(name, &parent.transform());
  child.transform().SetLocalPosition(localPosition);
  return child;
}

MeshRenderer& Shape(GameObject& object, PrimitiveShape shape, Vec3 size, Vec4 color,
                    SurfaceStyle style = SurfaceStyle::Standard) {
  return object.AddComponent<MeshRenderer>(shape, size, color, style);
}

GameObject& Part(GameObject& parent, const std::string& name, Vec3 at, PrimitiveShape shape, Vec3 size, Vec4 color,
                 SurfaceStyle style = SurfaceStyle::Standard) {
  GameObject& part = Child(parent, name, at);
  Shape(part, shape, size, color, style);
  return part;
}

// --- 2. Tiles -------------------------------------------------------------------------------

// The ground box first, then the four edge walls (the tile trims those with ground beyond).
void BuildTile(GameObject& tile) {
  tile.SetLayer(kTileLayer);
  auto& ground = tile.AddComponent<engine::BoxCollider>();
  ground.SetSize({kTile, 1.0f, kTile});
  ground.SetCenter({0.0f, -0.5f, 0.0f});
  const float h = kWallHeight;
  const float edge = kTile * 0.5f;
  const Vec3 walls[4][2] = {
      {{0, h * 0.5f, edge}, {kTile, h, kWallThickness}},
      {{0, h * 0.5f, -edge}, {kTile, h, kWallThickness}},
      {{edge, h * 0.5f, 0}, {kWallThickness, h, kTile}},
      {{-edge, h * 0.5f, 0}, {kWallThickness, h, kTile}},
  };
  for (const auto& w : walls) {
    auto& wall = tile.AddComponent<engine::BoxCollider>();
    wall.SetCenter(w[0]);
    wall.SetSize(w[1]);
  }
  auto& look = Shape(tile, PrimitiveShape::Box, {kTile, 1.0f, kTile}, Palette::kGrass, SurfaceStyle::Tile);
  look.SetDetailColor(Palette::kEarth);
  look.SetMeshOffset({0.0f, -0.5f, 0.0f});
  tile.AddComponent<Tile>();
}

void BuildWater(GameObject& water) {
  water.SetLayer(kWaterLayer);
  auto& body = water.AddComponent<engine::BoxCollider>();
  body.SetSize({kTile, 1.0f, kTile});
  body.SetCenter({0.0f, kSeaLevel - 0.5f, 0.0f});
  water.AddComponent<Water>();
}

void BuildDecoration(GameObject& tile, const std::string& kind) {
  GameObject& prop = Child(tile, "Decoration");
  if (kind == "bush") {
    Part(prop, "Bush", {0.3f, 0.3f, 0.4f}, PrimitiveShape::Sphere, {0.8f, 0.6f, 0.8f}, Palette::kLeavesLight);
    Part(prop, "Bush2", {-0.2f, 0.25f, 0.1f}, PrimitiveShape::Sphere, {0.6f, 0.5f, 0.6f}, Palette::kLeaves);
  } else if (kind == "pebbles") {
    Part(prop, "Pebble1", {0.4f, 0.08f, 0.3f}, PrimitiveShape::Sphere, {0.3f, 0.16f, 0.25f}, Palette::kRock);
    Part(prop, "Pebble2", {-0.35f, 0.06f, -0.2f}, PrimitiveShape::Sphere, {0.22f, 0.12f, 0.2f}, Palette::kRockDark);
  } else {
    // Flowers, and anything an author names that has no look of its own yet.
    const Vec4 petals[] = {engine::Rgb(0xffe45c), engine::Rgb(0xff8fb8), engine::Rgb(0xffffff)};
    const Vec3 spots[] = {{0.4f, 0.1f, 0.35f}, {-0.3f, 0.1f, 0.5f}, {0.1f, 0.1f, -0.4f}, {-0.5f, 0.1f, -0.3f}};
    for (int i = 0; i < 4; ++i)
      Part(prop, "Flower" + std::to_string(i), spots[i], PrimitiveShape::Sphere, Vec3(0.18f), petals[i % 3]);
  }
}

// --- 3. Towers ------------------------------------------------------------------------------

// A round tower of stone with a roof of its side's colour; `sideColor` for the trims.
void BuildTowerModel(GameObject& model, Vec4 sideColor, Vec4 sideDark) {
  Part(model, "Base", {0.0f, 0.35f, 0.0f}, PrimitiveShape::Cylinder, {1.7f, 0.7f, 1.7f}, Palette::kTowerStoneDark);
  Part(model, "Body", {0.0f, 1.6f, 0.0f}, PrimitiveShape::Cylinder, {1.3f, 2.2f, 1.3f}, Palette::kTowerStone);
  Part(model, "Band", {0.0f, 2.75f, 0.0f}, PrimitiveShape::Cylinder, {1.55f, 0.3f, 1.55f}, sideDark);
  Part(model, "Roof", {0.0f, 3.6f, 0.0f}, PrimitiveShape::Cone, {1.8f, 1.4f, 1.8f}, sideColor);
  Part(model, "Flag", {0.0f, 4.55f, 0.0f}, PrimitiveShape::Box, {0.06f, 0.6f, 0.06f}, Palette::kTrunk);
  Part(model, "Pennant", {0.2f, 4.7f, 0.0f}, PrimitiveShape::Box, {0.4f, 0.25f, 0.04f}, sideColor);
}

void BuildHealthBar(GameObject& tower, Vec4 fill) {
  GameObject& bar = Child(tower, "HealthBar", {0.0f, 5.3f - kTowerPivot, 0.0f});
  auto& widget = bar.AddComponent<engine::HealthBar>();
  widget.SetColors(fill, Palette::kHealthBack);
  bar.AddComponent<UI::UnitProgressBar>();
  bar.SetActive(false);  // shown from the first hit
}

// Builds the tower object on `tile`; `ahead` is the side its units leave toward (+1 or -1 z).
BattleBehaviour::ShopTower& BuildTower(GameObject& parent, UnitsBehaviour::PlayerType side, float ahead) {
  const bool player = side == UnitsBehaviour::PlayerType::Player;
  GameObject& towerObject = Child(parent, "Tower", {0.0f, kTowerPivot, 0.0f});
  auto& tower = towerObject.AddComponent<BattleBehaviour::ShopTower>();
  tower.PlayerType = side;
  tower._maxHealth = 60;
  tower._effectsOnHit = {HitEffectPrefab()};
  tower._unitInfos = UnitRecords();
  GameObject& model = Child(towerObject, "Model", {0.0f, -kTowerPivot, 0.0f});
  BuildTowerModel(model, player ? Palette::kPlayer : Palette::kEnemy, player ? Palette::kPlayerDark : Palette::kEnemyDark);
  auto& body = model.AddComponent<engine::BoxCollider>();
  body.SetSize({1.5f, 3.0f, 1.5f});
  body.SetCenter({0.0f, 1.5f, 0.0f});
  tower._tower = &model;
  tower.CollectionPoint = &Child(towerObject, "CollectionPoint", {0.0f, 3.0f - kTowerPivot, 0.0f});
  tower.SpawnPoint = &Child(towerObject, "SpawnPoint", {0.0f, kSpawnHeight - kTowerPivot, kSpawnAhead * ahead});
  BuildHealthBar(towerObject, player ? Palette::kHealthFill : Palette::kHealthEnemyFill);
  towerObject.AddComponent<TowerFall>()._effect = TowerFallPrefab();
  return tower;
}

void BuildTowerTile(GameObject& tile) {
  BuildTile(tile);
  auto& tower = BuildTower(tile, UnitsBehaviour::PlayerType::Player, 1.0f);
  GameObject& towerObject = tower.gameObject();

  // The bridge model, laid when the tower's lane is made.
  GameObject& bridge = Child(towerObject, "Bridge");
  auto& creator = towerObject.AddComponent<MapBehaviour::BridgeCreator>();
  creator._bridgePrefab = &bridge;
  creator._bridgeStart = tower.SpawnPoint;
  creator._minimalHeight = kBridgeSag;
  auto& model = bridge.AddComponent<BridgeModel>();
  for (int i = 0; i < 3; ++i) {
    GameObject& point =
        Child(bridge, "Point" + std::to_string(i), {0.0f, kSpawnHeight - kTowerPivot, kSpawnAhead + 3.0f * i});
    creator._points.emplace_back(&point);
    model.points.emplace_back(&point);
  }
  bridge.SetActive(false);

  // The shop zone: the tile in front of the tower, on the player's side. It lies inside the
  // tower's hierarchy, where the zone finds its tower; the outline rings the whole model.
  GameObject& zone = Child(towerObject, "ShopZone", {0.0f, 1.0f - kTowerPivot, -kTile});
  auto& volume = zone.AddComponent<engine::BoxCollider>();
  volume.SetSize({kTile * 0.9f, 2.0f, kTile * 0.9f});
  volume.SetIsTrigger(true);
  auto& highlight = tower._tower->AddComponent<engine::Outline>();
  highlight.SetColor(Palette::kOutline);
  highlight.SetWidth(kOutlineWidth);
  highlight.SetEnabled(false);  // on while the character stands in the zone
  zone.AddComponent<Shop::ShopItem>();
  GameObject& mark = Part(zone, "Marker", {0.0f, -0.97f, 0.0f}, PrimitiveShape::Plane, {kTile * 0.8f, 1.0f, kTile * 0.8f},
                          engine::Vec4(Palette::kPlayer.r, Palette::kPlayer.g, Palette::kPlayer.b, 0.45f),
                          SurfaceStyle::Unlit);
  mark.GetComponent<MeshRenderer>()->SetCastShadows(false);
}

void BuildEnemyTower(GameObject& root) {
  root.AddComponent<Tile>();
  auto& tower = BuildTower(root, UnitsBehaviour::PlayerType::Enemy, -1.0f);
  root.AddComponent<MapBehaviour::EnemyTower>().StarPoint = tower.SpawnPoint;
}

}  // namespace

engine::Prefab TilePrefab() { return engine::Prefab("Tile", BuildTile); }
engine::Prefab WaterPrefab() { return engine::Prefab("Water", BuildWater); }
engine::Prefab TowerTilePrefab() { return engine::Prefab("TowerTile", BuildTowerTile); }
engine::Prefab EnemyTowerPrefab() { return engine::Prefab("EnemyTower", BuildEnemyTower); }

// --- 4. A level from its file ---------------------------------------------------------------

engine::Prefab LevelPrefab(const LevelFile& file) {
  return engine::Prefab("Level " + file.name, [file](GameObject& root) {
    auto& level = root.AddComponent<LevelControl::Level>();
    level.IsTutorial = file.isTutorial;
    // The opponent of this level, with the file's income and starting stock.
    auto& ai = root.AddComponent<AI::LevelAI>();
    ai.TimeToAddResource = file.income;
    ai.Resources = file.stock;
    for (int z = 0; z < file.depth; ++z)
      for (int x = 0; x < file.width; ++x) {
        const auto& cell = file.At(x, z);
        const Vec3 at{x * kTile, 0.0f, z * kTile};
        // Appends, not operator+ on a literal: GCC 12 warns falsely (-Wrestrict) on that at -O2.
        const std::string name =
            std::string("(").append(std::to_string(x)).append(",").append(std::to_string(z)).append(")");
        switch (cell.kind) {
          case CellKind::Empty: break;
          case CellKind::Water: BuildWater(Child(root, "Water " + name, at)); break;
          case CellKind::Ground: BuildTile(Child(root, "Tile " + name, at)); break;
          case CellKind::Tower: BuildTowerTile(Child(root, "TowerTile " + name, at)); break;
          case CellKind::Resource: {
            GameObject& tile = Child(root, "Tile " + name, at);
            BuildTile(tile);
            BuildResourcePoint(tile, cell);
            break;
          }
          case CellKind::Decoration: {
            GameObject& tile = Child(root, "Tile " + name, at);
            BuildTile(tile);
            BuildDecoration(tile, cell.decoration);
            break;
          }
        }
      }
  });
}

}  // namespace content
