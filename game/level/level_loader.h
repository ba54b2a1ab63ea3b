#pragma once
// The level loader, for now only what the game event hub calls: the level list and the build of
// the level at the progress record's index. The enemy level, the cameras, the bridges and the
// reactions to the game flow come with the rest of level construction.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "framework/flow/hub_links.h"

namespace LevelControl {

/// One entry of the level list: the template of a level and whether it is a tutorial level.
struct LevelTemplate {
  engine::Prefab Prefab;
  bool IsTutorial = false;
};

class LevelLoader final : public engine::Component, public Tamsel::Scripts::ILevelLoader {
 public:
  /// Scene data: the level list, in play order.
  std::vector<LevelTemplate> Levels;

  /// Destroys the previous level copy and builds the template at CurrentLevel below this object.
  void CreateLevel() override;
  int32_t LevelsCount() const override { return static_cast<int32_t>(Levels.size()); }
  bool IsTutorialLevel(int32_t index) const override;

  /// The current level copy, absent before the first build.
  engine::GameObject* GameLevel() const { return _gameLevel.Get(); }

 private:
  engine::Handle<engine::GameObject> _gameLevel;
};

}  // namespace LevelControl
