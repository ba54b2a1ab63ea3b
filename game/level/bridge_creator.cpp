/*
 * Shapes a bridge by moving the first three points of its model.
 */
#include "game/level/bridge_creator.h"

#include <cassert>

#include "engine/core/game_object.h"

namespace MapBehaviour {

void BridgeCreator::CreateBridge(engine::Transform& endPoint) {
  assert(_points.size() >= 3 && "a bridge model needs at least three shape points");
  if (auto* model = _bridgePrefab.Get()) model->SetActive(true);
  engine::GameObject* start = _bridgeStart.Get();
  // Repeats the count check because assert vanishes in builds with NDEBUG, and the loop below
  // indexes up to 2.
  if (start == nullptr || _points.size() < 3) return;
  // With ends at heights 4 and 2 and a _minimalHeight of 2, the middle point lies at 3 - 2 = 1.
  const engine::Vec3 points[3] = {
      start->transform().Position(),
      GetMiddlePoint(start->transform(), endPoint) - engine::kVecUp * _minimalHeight,
      endPoint.Position(),
  };
  for (size_t i = 0; i < 3; ++i)
    if (auto* p = _points[i].Get()) p->transform().SetPosition(points[i]);
}

engine::Vec3 BridgeCreator::GetMiddlePoint(const engine::Transform& start, const engine::Transform& end) {
  return (start.Position() + end.Position()) * 0.5f;
}

}  // namespace MapBehaviour
