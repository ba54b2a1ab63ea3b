#pragma once
// A minable rock, ore vein or tree on a level tile. Each unit taken sprays pieces that fly to the
// character (MiningPiece) and, for units that detach, breaks a visible part off. When the last
// unit is taken the point waits `_respawnTime`, regrows its parts one after another from the
// start of the list, and only then can be mined again.
//
// Units are taken from the end of `_parts` towards its start. Template data keeps `_parts` at
// `_amount` entries (OnChangeAmount), puts non-detaching entries after every detaching one (they
// spray out of the last detaching part) and rests every detaching part at scale (1, 1, 1).

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/prefab.h"
#include "engine/core/routine.h"
#include "engine/motion/tween.h"
#include "game/level/game_types.h"
#include "game/player/mining_part.h"

namespace engine {
class Transform;
}

namespace ResourceBehaviour {

class ResourcePoint final : public engine::Component {
 public:
  // Template data, in the order an author sets it.
  /// Created where a part breaks off; destroyed 5 s later.
  engine::Prefab _destructionEffect;
  /// Launch speed of the pieces: straight up at this speed, sideways at up to this speed.
  float _strength = 10.0f;
  /// Seconds one part takes to regrow.
  float _rescaleTime = 0.2f;
  float _shakeStrength = 0.1f;
  /// A template carrying a MiningPiece of this point's resource.
  engine::Prefab _piecePrefab;
  /// Pieces per unit taken: from x inclusive to y exclusive.
  glm::ivec2 _numRange{4, 8};
  ResourceBehaviour::ResourceType ResourceType = ResourceBehaviour::ResourceType::Stone;
  /// Units of a full point, 0 to 10.
  int _amount = 0;
  std::vector<MiningPart> _parts;
  /// Units left; a full point starts with `_amount`.
  int _resourcesLeft = 0;
  /// Seconds, 0 to 60, between the last unit taken and the start of regrowth.
  float _respawnTime = 0.0f;

  /// Units left and not regrowing.
  bool CanMine() const { return _resourcesLeft > 0 && !_resourceRecharge; }
  /// Takes up to `strength` units; their pieces fly to `attachPoint`. Then shakes the parts
  /// still standing.
  void Mine(int strength, engine::Transform& attachPoint);

  /// The editing-time fix-up of `_parts` after `_amount` changed: cut to `_amount` entries or
  /// padded with non-detaching ones, and the point filled up.
  void OnChangeAmount();

  bool IsRecharging() const { return _resourceRecharge; }

 private:
  void SpawnParts(engine::Transform& toTarget, engine::GameObject& part);
  void SpawnEffect(engine::GameObject& part);
  void DisableParts(size_t index, engine::GameObject& part);
  engine::Routine Respawn();
  void Rescale();
  /// The last entry of `_parts` that detaches, or null.
  const MiningPart* LastDetaching() const;

  bool _resourceRecharge = false;
  int _rescaleAmount = 0;
  /// The running shake of each entry's part, completed before the next one starts.
  std::vector<engine::Tween> _shakes;
  /// The running shrink of each entry's part, stopped when the part regrows before it ends.
  std::vector<engine::Tween> _breaks;
};

}  // namespace ResourceBehaviour
