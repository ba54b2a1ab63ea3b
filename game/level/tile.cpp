#include "game/level/tile.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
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
  auto& physics = engine::PhysicsWorld::Get();
  for (engine::Collider* wall : colliders) {
    const engine::Vec3 c = wall->WorldBounds().center;
    const engine::Vec3 out = engine::SafeNormalize({c.x - t.x, 0.0f, c.z - t.z});
    // One unit beyond the wall, from 5 above its centre to 5 below it.
    engine::RaycastHit hit;
    if (physics.Raycast(c + out + engine::Vec3(0, 5, 0), engine::kVecDown, hit, 10.0f, engine::kDefaultRaycastLayers) &&
        hit.gameObject().GetComponent<Water>() == nullptr) {
      wall->SetEnabled(false);
    }
  }
}
