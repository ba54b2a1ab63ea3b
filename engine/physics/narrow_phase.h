#pragma once
// What the pair search may leave out: tests on two Bullet objects that tell, more cheaply than
// Bullet's own search, that it would find nothing.

#include <btBulletCollisionCommon.h>

namespace engine::detail {

/// Whether a capsule stands off a box by more than `reach` beyond its surface, measured from
/// the box to the bounding box of the capsule's core in the box's frame: never true where the
/// two come nearer, so Bullet's search, which never finds them nearer than they are, would find
/// no contact point within `reach` either.
bool CapsuleClearOfBox(const btCollisionObject& capsule, const btCollisionObject& box, btScalar reach);

}  // namespace engine::detail
