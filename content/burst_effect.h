#pragma once
// A small short-lived effect: when it appears, each of its child pieces flies out along its own
// direction and shrinks away. Whoever creates the effect destroys it; the pieces are gone well
// before that.

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace content {

class BurstEffect final : public engine::Component {
 public:
  struct Piece {
    engine::Handle<engine::GameObject> object;
    /// Where the piece ends, in the effect's space.
    engine::Vec3 travel{0.0f};
  };
  engine::pool::Vector<Piece> pieces;
  float duration = 0.45f;

 protected:
  void Start() override;
};

}  // namespace content
