/*
 * Builds a minable rock, ore vein or tree from primitive shapes, along with prefabs for the thrown
 * piece and the chip burst. BuildResourcePoint creates the point under the tile, configures its
 * mining component from the cell, and has AddParts enter the breakable shapes from a look table
 * into that component's part list. The amount is stored before OnChangeAmount runs, and the part
 * list is filled only after that call. Both prefabs wrap a builder lambda, so setting up a point
 * creates no pieces or chips yet.
 */
#include "content/resource_templates.h"

#include <algorithm>
#include <string>

#include "content/level_templates.h"
#include "content/palette.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/motion/tween.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/view/mesh_renderer.h"
#include "game/player/mining_piece.h"
#include "game/player/resource_point.h"

// Index:
//   1. shapes
//   2. pieces and the break burst
//   3. the three points

namespace content {

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::SurfaceStyle;
using engine::Vec3;
using engine::Vec4;
using ResourceBehaviour::ResourceType;

namespace {

// Slower than the point's default: the spray stays on the tile instead of raining over the level.
constexpr float kLaunchSpeed = 4.0f;

// --- 1. Shapes ------------------------------------------------------------------------------

GameObject& Shape(GameObject& parent, const std::string& name, Vec3 at, PrimitiveShape shape, Vec3 size, Vec4 color,
                  SurfaceStyle style = SurfaceStyle::Standard) {
  // `at` is relative to `parent`. The object gets a renderer but no collider, which leaves the
  // physics of a point to the one sphere on its root.
  GameObject& part = parent.GetScene().CreateObject(name, &parent.transform());
  part.transform().SetLocalPosition(at);
  part.AddComponent<MeshRenderer>(shape, size, color, style);
  return part;
}

Vec4 PieceColor(ResourceType type) {
  switch (type) {
    case ResourceType::Iron: return Palette::kIronResource;
    case ResourceType::Stone: return Palette::kStoneResource;
    case ResourceType::Wood: return Palette::kWoodResource;
  }
  // Reached only if `type` holds a value outside the three enumerators above; the piece then takes
  // the stone colour.
  return Palette::kStoneResource;
}

// --- 2. Pieces and the break burst ----------------------------------------------------------

void BuildPiece(GameObject& root, ResourceType type) {
  // SetUpPieceCollisions acts on this layer; on another one its exclusions would not apply to the
  // piece.
  root.SetLayer(kPieceLayer);
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.SetMass(0.2f);
  body.SetDrag(0.3f);
  body.SetAngularDrag(1.0f);
  // Stone keeps this 0.22 cube. Collider and mesh get the same `size`, so a change here keeps them
  // in step; the log is drawn as a cylinder but collides as a 0.14 by 0.34 by 0.14 box.
  Vec3 size{0.22f};
  PrimitiveShape shape = PrimitiveShape::Box;
  if (type == ResourceType::Iron) size = {0.3f, 0.13f, 0.17f};  // a little ingot
  if (type == ResourceType::Wood) {
    size = {0.14f, 0.34f, 0.14f};  // a log
    shape = PrimitiveShape::Cylinder;
  }
  root.AddComponent<engine::BoxCollider>().SetSize(size);
  auto& look = root.AddComponent<MeshRenderer>(shape, size, PieceColor(type));
  look.SetCastShadows(false);
  auto& piece = root.AddComponent<ResourceBehaviour::MiningPiece>();
  piece.ResourceType = type;
}

// A handful of chips that fly apart and shrink away.
void BuildBreakEffect(GameObject& root, ResourceType type) {
  // Scaled by 1.6 below, so the first chip ends at (0.8, 0.96, 0.16) from the burst's origin. The
  // loop's 5 has to match the number of entries.
  const Vec3 ways[] = {{0.5f, 0.6f, 0.1f}, {-0.4f, 0.5f, 0.3f}, {0.1f, 0.7f, -0.5f}, {-0.2f, 0.4f, -0.3f},
                       {0.3f, 0.3f, 0.45f}};
  for (int i = 0; i < 5; ++i) {
    GameObject& chip = Shape(root, "Chip" + std::to_string(i), Vec3(0.0f), PrimitiveShape::Box, Vec3(0.12f),
                             PieceColor(type), SurfaceStyle::Unlit);
    chip.GetComponent<MeshRenderer>()->SetCastShadows(false);
    // Both tweens last 0.45 seconds. OutQuad moves the chip fast at first while InQuad keeps it
    // near full size until late, so it is seen flying before it reaches scale zero.
    engine::Tween::LocalMove(chip.transform(), ways[i] * 1.6f, 0.45f).SetEase(engine::Ease::OutQuad);
    engine::Tween::Scale(chip.transform(), 0.0f, 0.45f).SetEase(engine::Ease::InQuad);
  }
}

// --- 3. The points --------------------------------------------------------------------------

struct PartLook {
  Vec3 at;
  PrimitiveShape shape;
  Vec3 size;
  Vec4 color;
  // Rows that stop after the colour, as the stone and tree ones do, take the defaults from here
  // on: standard surface, earth detail, no rotation.
  SurfaceStyle style = SurfaceStyle::Standard;
  Vec4 detail = Palette::kEarth;
  Vec3 euler{0.0f};
};

// Parts of each kind, the first one first to regrow and last to break.
const PartLook kStoneParts[] = {
    {{-0.3f, 0.3f, 0.15f}, PrimitiveShape::Sphere, {0.75f, 0.6f, 0.7f}, Palette::kRock},
    {{0.3f, 0.28f, -0.1f}, PrimitiveShape::Sphere, {0.7f, 0.55f, 0.7f}, Palette::kRockDark},
    {{0.05f, 0.3f, -0.35f}, PrimitiveShape::Sphere, {0.6f, 0.5f, 0.55f}, Palette::kRock},
    {{0.0f, 0.65f, 0.0f}, PrimitiveShape::Sphere, {0.6f, 0.5f, 0.6f}, Palette::kRockDark},
    {{0.1f, 0.95f, 0.05f}, PrimitiveShape::Sphere, {0.4f, 0.35f, 0.4f}, Palette::kRock},
};
// The last entry swaps the two colours and drops the vein surface, so the tip shows as a plain
// lump in the vein's colour.
const PartLook kIronParts[] = {
    {{-0.28f, 0.45f, 0.1f}, PrimitiveShape::Box, Vec3(0.42f), Palette::kOre, SurfaceStyle::Veins, Palette::kOreVein, {0, 20, 25}},
    {{0.3f, 0.42f, 0.15f}, PrimitiveShape::Box, Vec3(0.38f), Palette::kOre, SurfaceStyle::Veins, Palette::kOreVein, {15, 55, -20}},
    {{0.05f, 0.45f, -0.3f}, PrimitiveShape::Box, Vec3(0.36f), Palette::kOre, SurfaceStyle::Veins, Palette::kOreVein, {-10, 10, 30}},
    {{-0.05f, 0.75f, 0.05f}, PrimitiveShape::Box, Vec3(0.34f), Palette::kOre, SurfaceStyle::Veins, Palette::kOreVein, {30, 40, 10}},
    {{0.05f, 1.02f, 0.0f}, PrimitiveShape::Box, Vec3(0.24f), Palette::kOreVein, SurfaceStyle::Standard, Palette::kOre, {20, 70, 40}},
};
const PartLook kTreeParts[] = {
    {{0.0f, 1.05f, 0.0f}, PrimitiveShape::Cone, {1.35f, 0.8f, 1.35f}, Palette::kLeaves},
    {{0.0f, 1.5f, 0.0f}, PrimitiveShape::Cone, {1.1f, 0.75f, 1.1f}, Palette::kLeavesLight},
    {{0.0f, 1.92f, 0.0f}, PrimitiveShape::Cone, {0.85f, 0.7f, 0.85f}, Palette::kLeaves},
    {{0.0f, 2.3f, 0.0f}, PrimitiveShape::Cone, {0.55f, 0.6f, 0.55f}, Palette::kLeavesLight},
};

// N is deduced from the table, so no separate count needs updating when rows change. With five
// looks, an amount of 3 shows the first three and an amount of 8 shows all five.
template <size_t N>
void AddParts(GameObject& point, ResourceBehaviour::ResourcePoint& resource, const PartLook (&looks)[N]) {
  // One part per unit up to the kind's count, at the start of the list; the entries beyond stay
  // non-detaching, and since units are taken from the end, the first hits only spray.
  const size_t shown = std::min(N, static_cast<size_t>(resource._amount));
  for (size_t i = 0; i < shown; ++i) {
    const PartLook& l = looks[i];
    GameObject& part = Shape(point, "Part" + std::to_string(i + 1), l.at, l.shape, l.size, l.color, l.style);
    part.GetComponent<MeshRenderer>()->SetDetailColor(l.detail);
    part.transform().SetLocalEulerAngles(l.euler);
    // Written by index, not appended, so the list must already hold at least `shown` entries.
    resource._parts[i] = ResourceBehaviour::MiningPart{true, &part};
  }
}

}  // namespace

// Only these two layer pairs are changed; how pieces meet other layers is left as it was.
void SetUpPieceCollisions() {
  engine::Physics::IgnoreLayerCollision(kPieceLayer, kPieceLayer);
  engine::Physics::IgnoreLayerCollision(kPieceLayer, kResourceLayer);
}

engine::Prefab PiecePrefab(ResourceType type) {
  return engine::Prefab(std::string(ResourceBehaviour::ResourceName(type)) + "Piece",
                        [type](GameObject& root) { BuildPiece(root, type); });
}

engine::Prefab BreakEffectPrefab(ResourceType type) {
  return engine::Prefab(std::string(ResourceBehaviour::ResourceName(type)) + "Break",
                        [type](GameObject& root) { BuildBreakEffect(root, type); });
}

void BuildResourcePoint(GameObject& tile, const LevelControl::CellSpec& cell) {
  const ResourceType type = cell.resource;
  GameObject& point = tile.GetScene().CreateObject("ResourcePoint", &tile.transform());
  point.SetLayer(kResourceLayer);
  // One body that the character walks up to and the reach sphere finds.
  auto& body = point.AddComponent<engine::SphereCollider>();
  // With the centre 0.5 up, the tree's sphere spans heights 0 to 1, and that of the two rocks
  // -0.15 to 1.15.
  body.SetRadius(type == ResourceType::Wood ? 0.5f : 0.65f);
  body.SetCenter({0.0f, 0.5f, 0.0f});

  auto& resource = point.AddComponent<ResourceBehaviour::ResourcePoint>();
  resource.ResourceType = type;
  resource._strength = kLaunchSpeed;
  resource._piecePrefab = PiecePrefab(type);
  resource._destructionEffect = BreakEffectPrefab(type);
  resource._amount = cell.amount;
  resource._respawnTime = cell.respawnTime;
  // Takes no argument, so `_amount` has to be set first; it also comes before AddParts, which
  // writes into the part list by index.
  resource.OnChangeAmount();

  switch (type) {
    case ResourceType::Stone:
      // Like the other two bases, this is a plain child that is not entered in `_parts`, so it is
      // not among the parts that detach.
      Shape(point, "Rubble", {0.0f, 0.06f, 0.0f}, PrimitiveShape::Cylinder, {1.1f, 0.12f, 1.0f}, Palette::kRockDark);
      AddParts(point, resource, kStoneParts);
      break;
    case ResourceType::Iron:
      Shape(point, "Bedrock", {0.0f, 0.2f, 0.0f}, PrimitiveShape::Sphere, {1.2f, 0.45f, 1.1f}, Palette::kRockDark);
      AddParts(point, resource, kIronParts);
      break;
    case ResourceType::Wood:
      Shape(point, "Trunk", {0.0f, 0.45f, 0.0f}, PrimitiveShape::Cylinder, {0.3f, 0.9f, 0.3f}, Palette::kTrunk);
      AddParts(point, resource, kTreeParts);
      break;
  }
}

}  // namespace content
