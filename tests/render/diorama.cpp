/*
 * Fills a caller's scene with a fixed picture for the render tests: a 3D island and, separately, a
 * HUD laid over it. Small builders put together trees, rocks, towers and units, with MakeShape
 * creating the meshes they are made of. Objects, components and their parents go into the scene
 * passed in, and the references handed back point at them; the fog alone goes into the shared
 * RenderSettings. Sizes and places are hand-set numbers, and diorama_test reads pixels at some of
 * them, so moving a part can mean moving its sample point too.
 */
#include "content/palette.h"
#include "diorama.h"

#include <cmath>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/health_bar.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/view/outline.h"
#include "engine/view/render_settings.h"

namespace rendertest {

using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::SurfaceStyle;
using engine::Vec3;
using engine::Vec4;
namespace Palette = content::Palette;
using engine::Rgb;

// The position is set before LookAt because the direction to the target depends on where the
// camera stands.
engine::Camera& MakeCamera(engine::Scene& scene, Vec3 position, Vec3 target, float fov) {
  engine::GameObject& object = scene.CreateObject("Main Camera");
  object.SetTag("MainCamera");
  object.transform().SetPosition(position);
  object.transform().LookAt(target);
  auto& camera = object.AddComponent<engine::Camera>();
  camera.SetFieldOfView(fov);
  return camera;
}

// With a parent, `position` is in the parent's space; without one it is in the world. A roof at
// {0, 3.8, 0} under the player's tower at (-2, 0, 1.5) therefore ends up at (-2, 3.8, 1.5).
MeshRenderer& MakeShape(engine::Scene& scene, PrimitiveShape shape, Vec3 position, Vec3 size, Vec4 color,
                        SurfaceStyle surface, engine::Transform* parent) {
  engine::GameObject& object = scene.CreateObject("Shape", parent);
  if (parent != nullptr) object.transform().SetLocalPosition(position);
  else object.transform().SetPosition(position);
  return object.AddComponent<MeshRenderer>(shape, size, color, surface);
}

namespace {

// Heights and vertical places scale with `height`, widths do not, so a short tree is squat rather
// than small. At height 1 the trunk spans 0 to 0.7, the lower cone 0.5 to 1.6 and the upper one
// 1.15 to 1.95; the overlaps keep the parts joined at any height.
void Tree(engine::Scene& scene, Vec3 at, float height) {
  MakeShape(scene, PrimitiveShape::Cylinder, at + Vec3(0, 0.35f * height, 0), Vec3(0.22f, 0.7f * height, 0.22f),
            Palette::kTrunk);
  MakeShape(scene, PrimitiveShape::Cone, at + Vec3(0, 1.05f * height, 0), Vec3(1.1f, 1.1f * height, 1.1f),
            Palette::kLeaves);
  MakeShape(scene, PrimitiveShape::Cone, at + Vec3(0, 1.55f * height, 0), Vec3(0.8f, 0.8f * height, 0.8f),
            Palette::kLeavesLight);
}

// Offsets and sizes scale together, so the shape stays the same at any size. The centres lie lower
// than half the stones' heights (0.3 against 0.4 for the big one), which sinks them a little into
// the ground.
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
  // MakeShape takes only the base colour, so the second colour for the veins is set on the
  // renderer it returns.
  vein.SetDetailColor(Palette::kOreVein);
  auto& chip = MakeShape(scene, PrimitiveShape::Sphere, at + Vec3(-0.55f, 0.2f, -0.3f), Vec3(0.55f), Palette::kOre,
                         SurfaceStyle::Veins);
  chip.SetDetailColor(Palette::kOreVein);
}

// Stacks seven parts in the root's space, so placing the root places the tower. Neighbours overlap
// slightly to leave no gaps: the body spans 0.4 to 2.8, the rim starts at 2.775 and the roof at
// 3.1. The door's front is at z = -0.83, just outside the body's radius of 0.8, on the side the
// camera looks from.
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

// `height` is measured in the space of `over`, and the bar moves with that object. Its thickness
// follows the width: 0.9 gives 0.144, and 1.8 gives 0.288.
void Bar(engine::Scene& scene, engine::Transform& over, float height, float fill, Vec4 color, float width = 0.9f) {
  engine::GameObject& object = scene.CreateObject("Health Bar", &over);
  object.transform().SetLocalPosition({0, height, 0});
  auto& bar = object.AddComponent<engine::HealthBar>();
  bar.SetFill(fill);
  bar.SetSize({width, width * 0.16f});
  bar.SetColors(color, Palette::kHealthBack);
}

// A negative `health`, the default, means no bar at all, while 0 still makes one, with nothing
// filled. The parts hang from a root turned by `facing`, so the steel rod, which reaches forward
// along local z, points the way the unit faces.
void Unit(engine::Scene& scene, Vec3 at, Vec4 side, float facing, float health = -1.0f) {
  engine::GameObject& root = scene.CreateObject("Unit");
  root.transform().SetPosition(at);
  root.transform().SetEulerAngles({0, facing, 0});
  engine::Transform* t = &root.transform();
  MakeShape(scene, PrimitiveShape::Capsule, {0, 0.45f, 0}, {0.5f, 0.9f, 0.5f}, side, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Sphere, {0, 1.05f, 0}, {0.42f, 0.42f, 0.42f}, Palette::kSkin, SurfaceStyle::Standard, t);
  MakeShape(scene, PrimitiveShape::Box, {0.32f, 0.6f, 0.25f}, {0.06f, 0.06f, 0.8f}, Palette::kSteel, SurfaceStyle::Standard, t);
  // The fill colour is chosen by an exact match with kEnemy; a unit in any other colour, even a
  // darker enemy shade, gets the player's fill.
  if (health >= 0.0f) Bar(scene, *t, 1.6f, health, side == Palette::kEnemy ? Palette::kHealthEnemyFill : Palette::kHealthFill);
}

}  // namespace

// The shapes add up to 100: 45 tiles, 14 tower parts, 12 each for trees and units, 10 for the
// bridge, 4 for rocks, 2 for ore and the sea. diorama_test expects at least 90 instances drawn, so
// there is little room to remove any.
engine::GameObject& BuildDiorama(engine::Scene& scene) {
  MakeCamera(scene, {0.0f, 15.0f, -13.0f}, {0.0f, 0.0f, 3.0f}, 50.0f);
  // The surface lies at y = -0.35, between the tiles' tops at 0 and their undersides at -1, so a
  // strip of earth shows above the water.
  auto& sea = MakeShape(scene, PrimitiveShape::Plane, {0, -0.35f, 8}, {140, 1, 140}, Palette::kWater, SurfaceStyle::Water);
  sea.SetDetailColor(Palette::kWaterDeep);

  // The player's island (near) and the enemy's (far), 2-unit tiles.
  auto island = [&](float z0, int rows) {
    for (int row = 0; row < rows; ++row)
      for (int col = -2; col <= 2; ++col) {
        // Centring a box of height 1 at y = -0.5 puts the ground at y = 0, the level on which the
        // builders stand their objects.
        auto& tile = MakeShape(scene, PrimitiveShape::Box, {col * 2.0f, -0.5f, z0 + row * 2.0f}, {2.0f, 1.0f, 2.0f},
                               Palette::kGrass, SurfaceStyle::Tile);
        tile.SetDetailColor(Palette::kEarth);
      }
  };
  // Five rows from z = -6 cover -7 to 3, and four from z = 10 cover 9 to 17, which leaves water
  // from 3 to 9 for the bridge.
  island(-6.0f, 5);
  island(10.0f, 4);
  // The bridge between them.
  for (int plank = 0; plank < 8; ++plank)
    MakeShape(scene, PrimitiveShape::Box, {0, -0.08f, 3.6f + plank * 0.6f}, {1.4f, 0.16f, 0.5f}, Palette::kBridgeWood);
  for (float x : {-0.75f, 0.75f})
    MakeShape(scene, PrimitiveShape::Box, {x, 0.2f, 5.7f}, {0.1f, 0.1f, 5.0f}, Palette::kTrunk);

  engine::GameObject& playerTower = scene.CreateObject("Player Tower");
  // diorama_test looks for the blue roof at (-2, 3.6, 1.5), and for the red one above the enemy
  // tower's position below.
  playerTower.transform().SetPosition({-2.0f, 0.0f, 1.5f});
  Tower(scene, playerTower, Palette::kPlayer, Palette::kPlayerDark);
  // The character stands in its shop zone, so the tower is highlighted.
  auto& highlight = playerTower.AddComponent<engine::Outline>();
  highlight.SetColor(Palette::kOutline);
  highlight.SetWidth(6.0f);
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
  Unit(scene, {0.3f, 0, 4.4f}, Palette::kPlayer, 0, 0.8f);
  Unit(scene, {-0.3f, 0, 3.2f}, Palette::kPlayer, 10);
  Unit(scene, {0.1f, 0, 7.2f}, Palette::kEnemy, 180, 0.35f);
  // At 5.6 the bar clears the flagpole, whose top is at 5.25.
  Bar(scene, enemyTower.transform(), 5.6f, 0.6f, Palette::kHealthEnemyFill, 1.8f);

  auto& fog = engine::RenderSettings::Get();
  fog.SetFog(true);
  fog.SetFogColor(Palette::kSkyHorizon);
  // The near tower is about 21 units from the camera and the far one about 31, so both stand past
  // the fog's start and well short of its end.
  fog.SetFogStartDistance(18.0f);
  fog.SetFogEndDistance(45.0f);
  // The character, near the ore and the tower's shop zone.
  Unit(scene, {1.8f, 0, -1.0f}, Palette::kPlayerDark, 40);
  return playerTower;
}

void BuildHud(engine::Scene& scene) {
  using engine::Vec2;
  engine::GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>();
  engine::Transform& canvas = root.transform();
  // Anchors are fractions of the parent with y pointing up, so things hung from the top edge take
  // negative y offsets.
  auto label = [&](engine::Transform& parent, Vec2 anchor, Vec2 offset, Vec2 size, const std::string& text, int fontSize,
                   engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) -> engine::Text& {
    auto& t = MakeElement<engine::Text>(scene, parent, anchor, offset, size);
    t.SetText(text);
    t.SetFontSize(fontSize);
    t.SetAlignment(alignment);
    t.SetColor(Palette::kUiText);
    return t;
  };
  auto image = [&](engine::Transform& parent, Vec2 anchor, Vec2 offset, Vec2 size, const std::string& sprite,
                   Vec4 color) -> engine::Image& {
    auto& i = MakeElement<engine::Image>(scene, parent, anchor, offset, size);
    i.SetSprite(sprite);
    i.SetColor(color);
    return i;
  };

  // Resource counters down the left edge, the coins at the top right, the level in the middle.
  const char* sprites[] = {"Iron", "Stone", "Wood"};
  // The three lists are read with one index, so a new counter needs an entry in each and a higher
  // loop bound.
  const Vec4 tints[] = {Palette::kIron, Palette::kRock, Palette::kTrunk};
  const char* counts[] = {"12", "7", "23"};
  for (int i = 0; i < 3; ++i) {
    // The centres step down by 110 (-230, -340, -450) and a pill is 90 high, leaving gaps of 20.
    auto& pill = image(canvas, {0.0f, 1.0f}, {150.0f, -230.0f - i * 110.0f}, {240.0f, 90.0f}, "", Palette::kUiPanel);
    image(pill.transform(), {0.0f, 0.5f}, {50.0f, 0.0f}, {70.0f, 70.0f}, sprites[i], tints[i]);
    label(pill.transform(), {0.5f, 0.5f}, {30.0f, 0.0f}, {140.0f, 80.0f}, counts[i], 48);
  }
  auto& coins = image(canvas, {1.0f, 1.0f}, {-170.0f, -90.0f}, {280.0f, 96.0f}, "", Palette::kUiPanel);
  // diorama_test samples this coin. On a canvas 1080 units wide the pill's centre is at 910 and
  // its left edge at 770, so the coin's centre is at 822, which is pixel 411 in a window of 540.
  image(coins.transform(), {0.0f, 0.5f}, {52.0f, 0.0f}, {76.0f, 76.0f}, "Coin", Palette::kGold);
  label(coins.transform(), {0.5f, 0.5f}, {30.0f, 0.0f}, {160.0f, 80.0f}, "1,250", 48);
  label(canvas, {0.5f, 1.0f}, {0.0f, -90.0f}, {400.0f, 100.0f}, "LEVEL 3", 60);

  // The shop panel with its three unit buttons; the spearman is too dear for now.
  auto& panel = image(canvas, {0.5f, 0.0f}, {0.0f, 230.0f}, {1000.0f, 360.0f}, "Panel", Palette::kUiPanel);
  const char* icons[] = {"Sword", "Bow", "Spear"};
  const char* names[] = {"Warrior", "Archer", "Spearman"};
  const char* prices[] = {"5", "8", "15"};
  for (int i = 0; i < 3; ++i) {
    // The centres fall at -320, 0 and 320; faces 290 wide leave gaps of 30 and end at 465, inside
    // the panel's half width of 500.
    auto& face = image(panel.transform(), {0.5f, 0.5f}, {(i - 1) * 320.0f, 10.0f}, {290.0f, 300.0f}, "",
                       Palette::kUiButton);
    // The button goes on the face's own object, so it shares the rectangle that MakeElement laid
    // out.
    auto& button = face.gameObject().AddComponent<engine::Button>();
    // Chosen by index, not worked out from the price of 15 and the 12 iron shown; changing those
    // texts does not change which button is off.
    if (i == 2) button.SetInteractable(false);
    image(face.transform(), {0.5f, 0.5f}, {0.0f, 50.0f}, {140.0f, 140.0f}, icons[i], Palette::kUiText);
    label(face.transform(), {0.5f, 0.5f}, {0.0f, -50.0f}, {280.0f, 60.0f}, names[i], 40);
    auto& price = image(face.transform(), {0.5f, 0.0f}, {0.0f, 45.0f}, {170.0f, 64.0f}, "", Rgb(0x1b2538, 0.55f));
    image(price.transform(), {0.0f, 0.5f}, {34.0f, 0.0f}, {48.0f, 48.0f}, "Iron", Palette::kIron);
    label(price.transform(), {0.5f, 0.5f}, {20.0f, 0.0f}, {100.0f, 60.0f}, prices[i], 40);
  }
  // The warrior's next one is on its way: a ring in the button's corner, part way round.
  auto& ring = image(panel.transform(), {0.5f, 0.5f}, {-205.0f, 125.0f}, {64.0f, 64.0f}, "Ring", Palette::kGold);
  // The ring is a child of the panel, not of the warrior's face, so its offset counts from the
  // panel's centre: (-205, 125) is 115 right of and 115 above the face's centre at (-320, 10).
  // Moving the faces means moving it as well.
  ring.SetType(engine::ImageType::Filled);
  ring.SetFillMethod(engine::FillMethod::Radial360);
  ring.SetFillOrigin(2);
  ring.SetFillAmount(0.65f);
}

}  // namespace rendertest
