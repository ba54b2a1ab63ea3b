#pragma once
// The battle's templates and data: the three unit kinds for each side (low-poly figures with a
// ragdoll, an animator and a health bar), the arrow, the hit effect and the water splash, the
// resource pieces a purchase flies, and the unit catalogue read from content/data/.

#include <memory>
#include <vector>

#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_types.h"
#include "game/level/game_types.h"
#include "game/physics_layers.h"

namespace UnitsBehaviour {
class UnitInfo;
}

namespace content {

inline constexpr int kUnitLayer = Layers::kUnit;
inline constexpr int kDeadUnitLayer = Layers::kDeadUnit;
/// What a unit's feet stand on: anything a ray meets but units, living or dead.
inline constexpr int kFeetLayers = engine::kDefaultRaycastLayers & ~(1 << kUnitLayer) & ~(1 << kDeadUnitLayer);

/// Registers every battle template by name with engine::PrefabLibrary; the unit records name
/// their templates. Safe to call again.
void RegisterBattleTemplates();
/// Dead bodies do not block the living; the ground under the feet is kept apart for their rays.
void ConfigureBattlePhysics();
/// The shared unit records (Archer, Spearman, Warrior: file-name order), with the templates they
/// name registered first. Empty, with the error logged, when the data cannot be read.
const std::vector<std::shared_ptr<const UnitsBehaviour::UnitInfo>>& UnitRecords();

/// The battle's part of the game scene: templates, catalogue and physics layers. False when the
/// catalogue cannot be read (logged; the runtime is asked to quit).
bool AddBattle(engine::Scene& scene);

engine::Prefab UnitPrefab(UnitsBehaviour::UnitType kind, UnitsBehaviour::PlayerType side);
engine::Prefab ArrowPrefab();
engine::Prefab HitEffectPrefab();
engine::Prefab WaterSplashPrefab();
/// Stones and dust where a tower falls.
engine::Prefab TowerFallPrefab();
engine::Prefab ResourcePiecePrefab(ResourceBehaviour::ResourceType type);

}  // namespace content
