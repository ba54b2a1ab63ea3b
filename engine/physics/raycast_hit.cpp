/*
 * Every answer is read from the hit's collider, so a hit whose collider is null must not be asked.
 */
#include "engine/physics/raycast_hit.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace engine {

GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }
Transform& RaycastHit::transform() const { return collider->transform(); }
Rigidbody* RaycastHit::rigidbody() const { return collider->AttachedRigidbody(); }

}  // namespace engine
