#pragma once
// The templates level construction is made of: tiles, water, tower tiles, the enemy tower, the
// bridge model, resource and decoration props, and a level template built from a level file.

#include "engine/core/prefab.h"
#include "game/level/level_file.h"

namespace content {

inline constexpr int kTileLayer = 11;
inline constexpr int kWaterLayer = 4;
inline constexpr int kResourceLayer = 7;
/// The sea's surface (drawn) and its collider's top, below the tiles' ground at y = 0.
inline constexpr float kSeaLevel = -0.8f;

engine::Prefab TilePrefab();
engine::Prefab WaterPrefab();
engine::Prefab TowerTilePrefab();
engine::Prefab EnemyTowerPrefab();
/// A level template: its tiles from the file's grid, its root carrying the Level.
engine::Prefab LevelPrefab(const LevelControl::LevelFile& file);

}  // namespace content
