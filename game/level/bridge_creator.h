#pragma once
// Lays a player tower's bridge model toward the enemy tower its lane leads to.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace MapBehaviour {

class BridgeCreator final : public engine::Component {
 public:
  /// The tower's bridge model; inactive until a bridge is laid.
  engine::Handle<engine::GameObject> _bridgePrefab;
  /// Where the bridge leaves the tower.
  engine::Handle<engine::GameObject> _bridgeStart;
  /// How far the middle of the bridge sags below the straight line between its ends.
  float _minimalHeight = 2.0f;
  /// The shape points of the bridge model; the first three are set (start, middle, end).
  std::vector<engine::Handle<engine::GameObject>> _points;

  /// Activates the model and moves its first three points to the start, the sagging middle and
  /// `endPoint`. Later points keep their positions.
  void CreateBridge(engine::Transform& endPoint);

 private:
  static engine::Vec3 GetMiddlePoint(const engine::Transform& start, const engine::Transform& end);
};

}  // namespace MapBehaviour
