/*
 * Both shortcuts go through `collider`, the other side, and need it to be set.
 */
#include "engine/physics/collision.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace engine {

GameObject& Collision::gameObject() const { return collider->gameObject(); }
Transform& Collision::transform() const { return collider->transform(); }

}  // namespace engine
