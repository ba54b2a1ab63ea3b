#pragma once
// The root component of every level template.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class Tile;

namespace LevelControl {

class Level final : public engine::Component {
 public:
  /// Every active tile below the level root in hierarchy order, collected when the copy is
  /// created; enemy towers placed later are appended by Add. Destroyed tiles read absent.
  std::vector<engine::Handle<Tile>> AllTiles;
  /// The level belongs to the tutorial levels at the head of the list.
  bool IsTutorial = false;

  /// Appends the Tile on `enemyTower`'s object to AllTiles.
  void Add(engine::GameObject& enemyTower);
  /// The tiles of AllTiles that still exist, in order.
  std::vector<Tile*> LiveTiles() const;

 protected:
  void Awake() override;
};

}  // namespace LevelControl
