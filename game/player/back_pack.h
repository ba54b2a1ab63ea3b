#pragma once
// The resources the player has mined in the current game: one count per resource type. Mined
// pieces add to it, the shop reads it and towers take their prices out of it. Counts live for one
// game only: the backpack adds nothing outside a game and empties when the game ends.
//
// Reached through BackPack::Instance, set when it is created. Scene data: one counter row
// (ResourceLine) per resource type, active in the scene when the backpack is created; the hub
// exists before it (it subscribes when created).

#include <map>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level/game_types.h"

namespace UI::ResourcePanel {
class ResourceLine;
}

namespace UnitsBehaviour::Player {

class BackPack final : public engine::Component {
 public:
  static inline engine::Handle<BackPack> Instance;

  /// Adds `amount` to the count of `resourceType` and shows it, only while a game is played.
  void Add(ResourceBehaviour::ResourceType resourceType, int amount);
  int GetAmount(ResourceBehaviour::ResourceType type) const;
  /// Takes `amount` if at least that much is held (in a game or not); false changes nothing.
  bool TryRemoveResource(ResourceBehaviour::ResourceType resourceType, int amount);

  bool IsPlaying() const { return _isPlaying; }

 protected:
  /// Becomes the instance, finds the counter rows, subscribes to the hub.
  void Awake() override;
  void OnDestroy() override;

 private:
  static std::map<ResourceBehaviour::ResourceType, int> EmptyResources();
  void ShowAmount(ResourceBehaviour::ResourceType type);
  void OnGameStart();
  void OnGameEnd();

  std::map<ResourceBehaviour::ResourceType, int> _resources = EmptyResources();
  std::map<ResourceBehaviour::ResourceType, engine::Handle<UI::ResourcePanel::ResourceLine>> _resourceLines;
  bool _isPlaying = false;
};

}  // namespace UnitsBehaviour::Player
