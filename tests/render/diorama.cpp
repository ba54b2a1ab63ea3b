#include "diorama.h"

#include <cmath>

namespace rendertest {

using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::SurfaceStyle;
using engine::Vec3;
using engine::Vec4;
namespace Palette = engine::Palette;

engine::Camera& MakeCamera(engine::Scene& scene, Vec3 position, Vec3 target, float fov) {
  engine::GameObject& object = scene.CreateObject("Main Camera");
  object.SetTag("MainCamera");
  object.transform().SetPosition(position);
  object.transform().LookAt(target);
  auto& camera = object.AddComponent<engine::Camera>();
  camera.SetFieldOfView(fov);
  return camera;
}

MeshRenderer& MakeShape(engine::Scene& scene, PrimitiveShape shape, Vec3 position, Vec3 size, Vec4 color,
                        SurfaceStyle surface, engine::Transform* parent) {
  engine::GameObject& object = scene.CreateObject("Shape", parent);
  if (parent != nullptr) object.transform().SetLocalPosition(position);
  else object.transform().SetPosition(position);
  return object.AddComponent<MeshRenderer>(shape, size, color, surface);
}

namespace {

void Tree(engine::Scene& scene, Vec3 at, float height) {
  MakeShape(scene, PrimitiveShape::Cylinder, at + Vec3(0, 0.35f * height, 0), Vec3(0.22f, 0.7f * height, 0.22f),
            Palette::kTrunk);
  MakeShape(scene, PrimitiveShape::Cone, at + Vec3(0, 1.05f * height, 0), Vec3(1.1f, 1.1f * height, 1.1f),
            Palette::kLeaves);
  MakeShape(scene, PrimitiveShape::Cone, at + Vec3(0, 1.55f * height, 0), Vec3(0.8f, 0.8f * height, 0.8f),
            Palette::kLeavesLight);
}

void Rock(engine::Scene& scene, Vec3 at, float size) {
  auto& big = MakeShape(scene, PrimitiveShape::Sphere, at + Vec3(0, 0.3f * size, 0), Vec3(1.1f, 0.8f, 1.0f) * size,
                        Palette::kRock);
  big.transform().SetEulerAngles({0, 30, 12});
  MakeShape(scene, PrimitiveShape::Sphere, at + Vec3(0.5f, 0.2f, 0.3f) * size, Vec3(0.6f, 0.5f, 0.6f) * size,
            Palette::kRockDark);
}

void Ore(engine::Scene& scene, Vec3 at) {
  auto& vein = MakeShape(scene, PrimitiveShape::Sphere, at + Vec3(0, 0.4f, 0), Vec3(1.2f, 0.95f, 1.1f), Palette::kOre,
                         SurfaceStyle::Veins);
  vein.SetDetailColor(Palette::kOreVein);
  auto& chip = MakeShape(scene, PrimitiveShape::Sphere, at + Vec3(-0.55f, 0.2f, -0.3f), Vec3(0.55f), Palette::kOre,
                         SurfaceStyle::Veins);
  chip.SetDetailColor(Palette::kOreVein);
}

void Tower(engine::Scene& scene, engine::GameObject& root, Vec4 side, Vec4 sideDark) {
  engine::Transform* t = &root.transform();
  MakeShape(scene, PrimitiveShape::Cylinder, {0, 0.25f, 0}, {2.2f, 0.5f, 2.2f}, Palette::kTowerStoneDark, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Cylinder, {0, 1.6f, 0}, {1.6f, 2.4f, 1.6f}, Palette::kTowerStone, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Cylinder, {0, 2.95f, 0}, {2.0f, 0.35f, 2.0f}, Palette::kTowerStoneDark, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Cone, {0, 3.8f, 0}, {2.1f, 1.4f, 2.1f}, side, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Cylinder, {0, 4.8f, 0}, {0.06f, 0.9f, 0.06f}, Palette::kTrunk, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Box, {0.25f, 5.05f, 0}, {0.5f, 0.3f, 0.04f}, sideDark, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Box, {0, 1.4f, -0.78f}, {0.5f, 0.8f, 0.1f}, Palette::kTrunk, SurfaceStyle::Standard, t);
}

void Unit(engine::Scene& scene, Vec3 at, Vec4 side, float facing) {
  engine::GameObject& root = scene.CreateObject("Unit");
  root.transform().SetPosition(at);
  root.transform().SetEulerAngles({0, facing, 0});
  engine::Transform* t = &root.transform();
  MakeShape(scene, PrimitiveShape::Capsule, {0, 0.45f, 0}, {0.5f, 0.9f, 0.5f}, side, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Sphere, {0, 1.05f, 0}, {0.42f, 0.42f, 0.42f}, Palette::kSkin, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Box, {0.32f, 0.6f, 0.25f}, {0.06f, 0.06f, 0.8f}, Palette::kSteel, SurfaceStyle::Standard, t);
}

}  // namespace

engine::GameObject& BuildDiorama(engine::Scene& scene) {
  MakeCamera(scene, {0.0f, 15.0f, -13.0f}, {0.0f, 0.0f, 3.0f}, 50.0f);
  auto& sea = MakeShape(scene, PrimitiveShape::Plane, {0, -0.35f, 8}, {140, 1, 140}, Palette::kWater, SurfaceStyle::Water);
  sea.SetDetailColor(Palette::kWaterDeep);

  // The player's island (near) and the enemy's (far), 2-unit tiles.
  auto island = [&](float z0, int rows) {
    for (int row = 0; row < rows; ++row)
      for (int col = -2; col <= 2; ++col) {
        auto& tile = MakeShape(scene, PrimitiveShape::Box, {col * 2.0f, -0.5f, z0 + row * 2.0f}, {2.0f, 1.0f, 2.0f},
                               Palette::kGrass, SurfaceStyle::Tile);
        tile.SetDetailColor(Palette::kEarth);
      }
  };
  island(-6.0f, 5);
  island(10.0f, 4);
  // The bridge between them.
  for (int plank = 0; plank < 8; ++plank)
    MakeShape(scene, PrimitiveShape::Box, {0, -0.08f, 3.6f + plank * 0.6f}, {1.4f, 0.16f, 0.5f}, Palette::kBridgeWood);
  for (float x : {-0.75f, 0.75f})
    MakeShape(scene, PrimitiveShape::Box, {x, 0.2f, 5.7f}, {0.1f, 0.1f, 5.0f}, Palette::kTrunk);

  engine::GameObject& playerTower = scene.CreateObject("Player Tower");
  playerTower.transform().SetPosition({-2.0f, 0.0f, 1.5f});
  Tower(scene, playerTower, Palette::kPlayer, Palette::kPlayerDark);
  engine::GameObject& enemyTower = scene.CreateObject("Enemy Tower");
  enemyTower.transform().SetPosition({2.0f, 0.0f, 14.0f});
  Tower(scene, enemyTower, Palette::kEnemy, Palette::kEnemyDark);

  Tree(scene, {3.6f, 0, -5.0f}, 1.0f);
  Tree(scene, {4.2f, 0, -2.8f}, 0.8f);
  Tree(scene, {-4.0f, 0, 15.0f}, 1.1f);
  Tree(scene, {-3.0f, 0, 16.2f}, 0.8f);
  Rock(scene, {-3.6f, 0, -4.2f}, 1.0f);
  Rock(scene, {3.8f, 0, 11.0f}, 0.8f);
  Ore(scene, {3.4f, 0, 0.4f});
  Unit(scene, {0.3f, 0, 4.4f}, Palette::kPlayer, 0);
  Unit(scene, {-0.3f, 0, 3.2f}, Palette::kPlayer, 10);
  Unit(scene, {0.1f, 0, 7.2f}, Palette::kEnemy, 180);
  // The character, a little larger, near the ore.
  Unit(scene, {1.8f, 0, -1.0f}, Palette::kPlayerDark, 40);
  return playerTower;
}

}  // namespace rendertest
