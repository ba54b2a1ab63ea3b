#pragma once
// The character's tool work. Whenever a minable resource point is within `_sphereSize` of the
// mining point, the character takes out the tool for the first point in reach (pickaxe for Iron
// and Stone, axe for Wood) and chops; the chop animation calls HitResource at each impact and
// DisarmTool at the end of each swing, so the clip sets the rhythm. Each impact takes one unit
// from every minable point in reach, and their pieces fly to the head. Mining stops at the first
// DisarmTool that finds nothing minable; after a 0.5 s pause the watch goes on.
//
// Sits on the character's object, beside the animator whose chop clip calls it. Scene data: the
// two tool models, the head, the mining point and the reach. Resource points' colliders are on
// layer 7; a collider's point is the ResourcePoint on its object or its nearest ancestor.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/motion/animator.h"
#include "game/physics_layers.h"

namespace engine {
class Collider;
class GameObject;
}

namespace ResourceBehaviour {
class ResourcePoint;
}

namespace UnitsBehaviour::Player {

class Mining final : public engine::Component {
 public:
  static constexpr int kResourceLayerMask = Layers::kResourceMask;

  /// Animator parameter id of "Chop".
  static inline const int Chop = engine::Animator::StringToHash("Chop");

  /// Scene data: the pickaxe in the hand, shown for Iron and Stone.
  engine::Handle<engine::GameObject> _pickaxe;
  /// Scene data: the axe, shown for Wood.
  engine::Handle<engine::GameObject> _axe;
  /// Scene data: where the mined pieces fly to.
  engine::Handle<engine::GameObject> _head;
  /// Scene data: the centre of the reach sphere, in front of the character.
  engine::Handle<engine::GameObject> _miningPoint;
  /// Scene data: the reach sphere's radius.
  float _sphereSize = 1.0f;

  Mining();

  /// The chop clip's impact: one unit from every minable point in reach.
  void HitResource();
  /// The chop clip's end of a swing: stops chopping when nothing in reach can be mined.
  void DisarmTool();
  /// The distinct resource points in reach, in the order the physics query met their colliders.
  std::vector<ResourceBehaviour::ResourcePoint*> GetAllResourcesInPoint() const;

  bool IsMining() const { return _isMining; }

 protected:
  /// Fetches the animator and starts watching; leaves `_isMining` and the tools as they were.
  void OnEnable() override;

 private:
  engine::Routine WatchForResources();
  static bool AnyMinable(const std::vector<ResourceBehaviour::ResourcePoint*>& points);
  /// GetAllResourcesInPoint into `out`, through buffers kept from query to query.
  void FindResourcesInPoint(std::vector<ResourceBehaviour::ResourcePoint*>& out) const;

  engine::Handle<engine::Animator> _animator;
  bool _isMining = false;
  mutable std::vector<engine::Collider*> _hits;
  std::vector<ResourceBehaviour::ResourcePoint*> _inReach;
};

}  // namespace UnitsBehaviour::Player
