/*
 * Collects the tiles below the level's object as handles, with Add appending towers that come
 * later; LiveTiles leaves out handles that no longer lead to a tile.
 */
#include "game/level/level.h"

#include "engine/core/game_object.h"
#include "game/level/tile.h"

namespace LevelControl {

void Level::Awake() {
  AllTiles.clear();
  for (Tile* t : gameObject().GetComponentsInChildren<Tile>()) AllTiles.emplace_back(t);
}

void Level::Add(engine::GameObject& enemyTower) { AllTiles.emplace_back(enemyTower.GetComponent<Tile>()); }

std::vector<Tile*> Level::LiveTiles() const {
  std::vector<Tile*> out;
  for (const auto& h : AllTiles)
    if (Tile* t = h.Get()) out.push_back(t);
  return out;
}

}  // namespace LevelControl
