#pragma once
// Declared on the enemy tower template; nothing reads its point.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace MapBehaviour {

class EnemyTower final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> StarPoint;
};

}  // namespace MapBehaviour
