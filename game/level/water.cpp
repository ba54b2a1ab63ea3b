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
    // object moved or a collider's shape changed, not for every body at every step; its
    // colliders are looked for again only after its object's components changed.
    const engine::GameObject& object = water->gameObject();
    // A collider destroyed later moves the version on before its memory goes: none listed is
    // read after it went.
    if (water->_componentsVersion != object.ComponentsVersion()) {
      water->_known.clear();
      for (const auto& component : object.Components())
        if (const auto* collider = engine::ComponentCast<engine::Collider>(component.get()); collider && component->Exists())
          water->_known.push_back({collider, UINT64_MAX, 0, {}});
      water->_componentsVersion = object.ComponentsVersion();
    }
    const uint64_t moves = water->transform().ChangeCount();
    for (KnownBounds& known : water->_known) {
      const engine::Collider* collider = known.collider;
      if (!collider->IsActiveAndEnabled()) continue;
      if (known.moves != moves || known.shape != collider->ShapeStamp())
        known = {collider, moves, collider->ShapeStamp(), collider->WorldBounds()};
      const engine::Vec3 lo = known.bounds.Min() - engine::Vec3(kMargin), hi = known.bounds.Max() + engine::Vec3(kMargin);
      if (from.x >= lo.x && from.x <= hi.x && from.z >= lo.z && from.z <= hi.z && from.y >= lo.y &&
          from.y - length <= hi.y)
        return true;
    }
  }
  return false;
}
