#pragma once
// The templates of the resource points on the level's tiles (a stone rock, an iron ore vein, a
// tree), the pieces they throw out and the little burst where a part breaks off.
//
// A point of n units shows up to a few detachable parts (five for rocks and veins, four crown
// tiers for a tree); any further units come first, before the parts: their pieces spray out of
// the last part without anything breaking off. A base (rubble, dark rock, the trunk) stays when
// every part is gone.

#include "engine/core/prefab.h"
#include "game/level/game_types.h"
#include "game/level/level_file.h"
#include "game/physics_layers.h"

namespace engine {
class GameObject;
}

namespace content {

/// The layer of mined pieces (see Layers::kPiece).
inline constexpr int kPieceLayer = Layers::kPiece;

/// Sets the layer rules above on the current physics world.
void SetUpPieceCollisions();

/// Adds the resource point of `cell` (kind, amount, respawn time) on `tile`.
void BuildResourcePoint(engine::GameObject& tile, const LevelControl::CellSpec& cell);

engine::Prefab PiecePrefab(ResourceBehaviour::ResourceType type);
engine::Prefab BreakEffectPrefab(ResourceBehaviour::ResourceType type);

}  // namespace content
