#pragma once
// Where Bullet's memory comes from (bullet_memory.cpp). Only the physics module uses this.

namespace engine::detail {

/// From the first call on, Bullet allocates from chunks of its own (what it made before goes
/// back to the general heap as usual). Later calls do nothing.
void UseBulletHeap();

}  // namespace engine::detail
