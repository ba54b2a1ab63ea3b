#include "engine/physics/narrow_phase.h"

#include <algorithm>

namespace engine::detail {

bool CapsuleClearOfBox(const btCollisionObject& capsule, const btCollisionObject& box, btScalar reach) {
  const auto* c = static_cast<const btCapsuleShape*>(capsule.getCollisionShape());
  const auto* b = static_cast<const btBoxShape*>(box.getCollisionShape());
  // The capsule's segment in the box's frame, and the box as large as its margin makes it: the
  // segment lies in its own bounding box, so it is no nearer the box than that bounding box is.
  btVector3 tip(0, 0, 0);
  tip[c->getUpAxis()] = c->getHalfHeight();
  const btTransform toBox = box.getWorldTransform().inverseTimes(capsule.getWorldTransform());
  const btVector3 p = toBox * tip, q = toBox * -tip;
  const btVector3 half = b->getHalfExtentsWithMargin();
  btScalar gap2 = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar gap = std::max({btScalar(0), std::min(p[i], q[i]) - half[i], -half[i] - std::max(p[i], q[i])});
    gap2 += gap * gap;
  }
  const btScalar clear = c->getRadius() + reach;
  return clear >= 0 && gap2 > clear * clear;
}

}  // namespace engine::detail
