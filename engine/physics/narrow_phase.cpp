#include "engine/physics/narrow_phase.h"

#include <algorithm>

namespace engine::detail {

bool CapsuleClearOfBox(const btCollisionObject& capsule, const btCollisionObject& box, btScalar reach) {
  const auto* c = static_cast<const btCapsuleShape*>(capsule.getCollisionShape());
  const auto* b = static_cast<const btBoxShape*>(box.getCollisionShape());
  // The capsule's segment in the box's frame, against the box as large as its margin makes it.
  btVector3 tip(0, 0, 0);
  tip[c->getUpAxis()] = c->getHalfHeight();
  const btTransform toBox = box.getWorldTransform().inverseTimes(capsule.getWorldTransform());
  const btVector3 p = toBox * tip, q = toBox * -tip;
  const btVector3 half = b->getHalfExtentsWithMargin();
  btScalar gap = 0;
  for (int i = 0; i < 3; ++i)
    gap = std::max({gap, std::min(p[i], q[i]) - half[i], -half[i] - std::max(p[i], q[i])});
  return gap - c->getRadius() > reach;
}

}  // namespace engine::detail
