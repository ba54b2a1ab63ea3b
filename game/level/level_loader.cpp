#include "game/level/level_loader.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "framework/flow/level_info_container.h"

namespace LevelControl {

bool LevelLoader::IsTutorialLevel(int32_t index) const {
  return index >= 0 && index < LevelsCount() && Levels[static_cast<size_t>(index)].IsTutorial;
}

void LevelLoader::CreateLevel() {
  if (engine::GameObject* previous = _gameLevel.Get()) engine::DestroyImmediate(*previous);
  _gameLevel.Reset();
  const int32_t index = Tamsel::Scripts::LevelInfoContainer::CurrentLevel();
  if (index < 0 || index >= LevelsCount()) {
    engine::Log::Error("LevelLoader: level index ", index, " is outside the level list of ", LevelsCount());
    return;
  }
  const engine::Prefab& level = Levels[static_cast<size_t>(index)].Prefab;
  if (level) _gameLevel = &engine::Instantiate(level, &transform());
}

}  // namespace LevelControl
