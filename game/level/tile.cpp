#include "game/level/tile.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "game/level/level.h"
#include "game/level/water.h"

void Tile::DisableExcessColliders() {
  std::vector<engine::Collider*> colliders = gameObject().GetComponents<engine::Collider>();
  if (colliders.size() < 2) return;

  // The ground is the collider with the longest bounding-box diagonal; the first among equals.
  size_t ground = 0;
  float longest = -1.0f;
  for (size_t i = 0; i < colliders.size(); ++i) {
    const float len = glm::length(colliders[i]->WorldBounds().size);
    if (len > longest) {
      longest = len;
      ground = i;
    }
  }
  colliders.erase(colliders.begin() + static_cast<std::ptrdiff_t>(ground));

  const engine::Vec3 t = transform().Position();
  for (engine::Collider* wall : colliders) {
    const engine::Vec3 c = wall->WorldBounds().center;
    const engine::Vec3 out = engine::SafeNormalize({c.x - t.x, 0.0f, c.z - t.z});
    // One unit beyond the wall, from 5 above its centre to 5 below it.
    engine::RaycastHit hit;
    if (ProbeLevel(c + out + engine::Vec3(0, 5, 0), 10.0f, hit) && hit.gameObject().GetComponent<Water>() == nullptr)
      wall->SetEnabled(false);
  }
}

namespace {
// Level geometry: a tile (with what stands on it: towers, bridges), water, or anything else
// below a level's root. Units, bodies, pieces, arrows and the character never are.
bool BelongsToLevel(const engine::GameObject& object) {
  if (object.GetComponent<Water>() != nullptr) return true;
  for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->Parent())
    if (t->gameObject().GetComponent<Tile>() != nullptr || t->gameObject().GetComponent<LevelControl::Level>() != nullptr)
      return true;
  return false;
}
}  // namespace

bool Tile::ProbeLevel(engine::Vec3 origin, float length, engine::RaycastHit& hit) {
  auto& physics = engine::PhysicsWorld::Get();
  // A unit or a body standing where the level is built would otherwise decide about a wall:
  // the ray goes on through whatever is not level geometry. A ray does not hit a collider it
  // starts inside, so each further cast starts just past the last hit.
  constexpr float kPast = 1e-3f;
  for (int passes = 0; passes < 32 && length > 0.0f; ++passes) {
    if (!physics.Raycast(origin, engine::kVecDown, hit, length, engine::kDefaultRaycastLayers)) return false;
    if (BelongsToLevel(hit.gameObject())) return true;
    origin = hit.point + engine::kVecDown * kPast;
    length -= hit.distance + kPast;
  }
  return false;
}
