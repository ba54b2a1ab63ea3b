#pragma once
// A chunk knocked off a resource point. It flies freely under physics for `_flyTime` seconds, as
// if thrown off the point, then is pulled straight into its end point (the character's head) in
// `_revertTime` seconds, passing through everything, and counts as one unit of its resource in
// the backpack. Then it destroys itself.
//
// The template carries a rigid body (dynamic) and a box collider beside this component, and
// sets the resource type it counts as.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/level/game_types.h"

namespace engine {
class BoxCollider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace ResourceBehaviour {

class MiningPiece final : public engine::Component {
 public:
  /// Template data: the kind of resource this piece counts as.
  ResourceBehaviour::ResourceType ResourceType = ResourceBehaviour::ResourceType::Stone;
  /// Template data: seconds of free flight.
  float _flyTime = 1.0f;
  /// Template data: seconds of the pull into the end point.
  float _revertTime = 0.5f;

  /// Starts the piece once, right after it was created: `direction` is its launch velocity
  /// (scene units per second), `endPoint` where it goes.
  void InitializeFromMining(engine::Transform& endPoint, engine::Vec3 direction);

  engine::Routine MovePart(engine::Vec3 direction);
  /// Places the piece each frame on the line from where it was to `endPoint`'s current
  /// position, arriving exactly there after `time` seconds. An end point that is gone holds
  /// its last position.
  engine::Routine MoveTo(engine::Handle<engine::GameObject> endPoint, float time);

 protected:
  void Awake() override;

 private:
  engine::Handle<engine::GameObject> _endPoint;
  engine::Handle<engine::Rigidbody> _rigidbody;
  engine::Handle<engine::BoxCollider> _collider;
};

}  // namespace ResourceBehaviour
