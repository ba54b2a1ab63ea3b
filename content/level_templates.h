#pragma once
// The templates level construction is made of: tiles, water, tower tiles, the enemy tower, the
// bridge model, resource and decoration props, and a level template built from a level file.

#include "engine/core/prefab.h"
#include "game/level/level_file.h"
#include "game/physics_layers.h"

namespace content {

inline constexpr int kTileLayer = Layers::kTile;
inline constexpr int kWaterLayer = Layers::kWater;
inline constexpr int kResourceLayer = Layers::kResource;
/// The sea's surface (drawn) and its collider's top, below the tiles' ground at y = 0.
inline constexpr float kSeaLevel = -0.8f;

engine::Prefab TilePrefab();
engine::Prefab WaterPrefab();
engine::Prefab TowerTilePrefab();
engine::Prefab EnemyTowerPrefab();
/// A level template: its tiles from the file's grid, its root carrying the Level.
engine::Prefab LevelPrefab(const LevelControl::LevelFile& file);

}  // namespace content
