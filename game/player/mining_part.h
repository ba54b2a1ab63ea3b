#pragma once
// One unit of a resource point: the visible part it belongs to and whether taking the unit
// breaks that part off.

#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace ResourceBehaviour {

struct MiningPart {
  /// Taking this unit breaks the part off visibly.
  bool ShouldDetach = false;
  /// The part's object; its mesh renderer's world bounds give the part's centre.
  engine::Handle<engine::GameObject> PartTransform;
};

}  // namespace ResourceBehaviour
