#pragma once
// The game's named colours: everything the game draws picks from these, so the whole game
// shares one set.

#include "engine/core/math.h"
#include "engine/view/mesh_renderer.h"

namespace content {

namespace Palette {
using engine::Vec4;
// Sides.
inline constexpr Vec4 kPlayer = engine::Rgb(0x3d8bff);
inline constexpr Vec4 kPlayerDark = engine::Rgb(0x2658b8);
inline constexpr Vec4 kEnemy = engine::Rgb(0xf0463c);
inline constexpr Vec4 kEnemyDark = engine::Rgb(0xa82828);
// Land and water.
inline constexpr Vec4 kGrass = engine::Rgb(0x86d95a);
inline constexpr Vec4 kGrassEdge = engine::Rgb(0x5fae3e);
inline constexpr Vec4 kEarth = engine::Rgb(0xb07a4a);
inline constexpr Vec4 kSand = engine::Rgb(0xead39a);
inline constexpr Vec4 kWater = engine::Rgb(0x3ebbea);
inline constexpr Vec4 kWaterDeep = engine::Rgb(0x1f78c4);
inline constexpr Vec4 kBridgeWood = engine::Rgb(0xc08a55);
// Resources.
inline constexpr Vec4 kRock = engine::Rgb(0x9ea6b0);
inline constexpr Vec4 kRockDark = engine::Rgb(0x737c87);
inline constexpr Vec4 kOre = engine::Rgb(0x8d5a32);
inline constexpr Vec4 kOreVein = engine::Rgb(0xffb43c);
inline constexpr Vec4 kIron = engine::Rgb(0xd2d8e0);
inline constexpr Vec4 kTrunk = engine::Rgb(0x8a5634);
inline constexpr Vec4 kLeaves = engine::Rgb(0x3ca84a);
inline constexpr Vec4 kLeavesLight = engine::Rgb(0x62cc55);
// The resources as the player counts them: pieces, counters and prices share these, so iron,
// stone and wood are told apart at a glance.
inline constexpr Vec4 kIronResource = engine::Rgb(0x8cb5e0);   // blued steel
inline constexpr Vec4 kStoneResource = engine::Rgb(0xb3a899);  // warm grey
inline constexpr Vec4 kWoodResource = engine::Rgb(0xcc8545);   // fresh-cut timber
inline constexpr Vec4 kWoodBark = engine::Rgb(0x85522e);
// Buildings and characters.
inline constexpr Vec4 kTowerStone = engine::Rgb(0xe9e2d4);
inline constexpr Vec4 kTowerStoneDark = engine::Rgb(0xb9b0a0);
inline constexpr Vec4 kSkin = engine::Rgb(0xffcf9e);
inline constexpr Vec4 kSteel = engine::Rgb(0xc9d1da);
inline constexpr Vec4 kGold = engine::Rgb(0xffc83c);
inline constexpr Vec4 kDust = engine::Rgb(0xe3d6bc, 0.8f);
// Sky and light.
inline constexpr Vec4 kSkyTop = engine::Rgb(0x6ec3f5);
inline constexpr Vec4 kSkyHorizon = engine::Rgb(0xd4eefb);
inline constexpr Vec4 kGroundBounce = engine::Rgb(0x8c9a6c);
inline constexpr Vec4 kSunlight = engine::Rgb(0xfff3dc);
inline constexpr Vec4 kShadow = engine::Rgb(0x4a5a8c);
// Highlights and interface.
inline constexpr Vec4 kOutline = engine::Rgb(0xfff27a);
inline constexpr Vec4 kHealthFill = engine::Rgb(0x63d84f);
inline constexpr Vec4 kHealthEnemyFill = engine::Rgb(0xf0463c);
inline constexpr Vec4 kHealthBack = engine::Rgb(0x262a36, 0.85f);
inline constexpr Vec4 kUiText = engine::Rgb(0xffffff);
inline constexpr Vec4 kUiPanel = engine::Rgb(0x24324a, 0.9f);
inline constexpr Vec4 kUiButton = engine::Rgb(0x4cc25a);
inline constexpr Vec4 kUiButtonDisabled = engine::Rgb(0x8a8f99);
}  // namespace Palette

}  // namespace content
