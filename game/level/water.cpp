#include "game/level/water.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace {
// Room around each collider's bounds for the collision margin a ray may meet first.
constexpr float kMargin = 0.1f;
}  // namespace

bool Water::MayLieBelow(engine::Vec3 from, float length) {
  for (Water* water : All()) {
    // Water does not move once a level is in place: its bounds are taken again only after its
    // object moved or a collider's shape changed, not for every body at every step.
    const uint64_t moves = water->transform().ChangeCount();
    size_t i = 0;
    for (const auto& component : water->gameObject().Components()) {
      const auto* collider = engine::ComponentCast<engine::Collider>(component.get());
      if (collider == nullptr || !component->Exists() || !collider->IsActiveAndEnabled()) continue;
      if (i == water->_known.size()) water->_known.emplace_back();
      KnownBounds& known = water->_known[i++];
      if (known.collider != collider || known.moves != moves || known.shape != collider->ShapeStamp())
        known = {collider, moves, collider->ShapeStamp(), collider->WorldBounds()};
      const engine::Vec3 lo = known.bounds.Min() - engine::Vec3(kMargin), hi = known.bounds.Max() + engine::Vec3(kMargin);
      if (from.x >= lo.x && from.x <= hi.x && from.z >= lo.z && from.z <= hi.z && from.y >= lo.y &&
          from.y - length <= hi.y)
        return true;
    }
  }
  return false;
}
