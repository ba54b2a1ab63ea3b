// The feet of a unit when the ground under them changes: they keep to what stands under them
// now, not to what they stood on before.

#include <functional>
#include <string>

#include <glm/geometric.hpp>

#include "content/ground_contact.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/physics_layers.h"
#include "runtime_fixture.h"

namespace {

using engine::Vec3;

class GroundContactTest : public testsupport::RuntimeTest {
 protected:
  /// A tile on the tile layer, its top at y = 0, from x = `from` to `to` (4 deep in z).
  engine::BoxCollider& Tile(const std::string& name, float from, float to) {
    engine::GameObject& g = Make(name);
    g.SetLayer(Layers::kTile);
    g.transform().SetPosition({(from + to) * 0.5f, 0.0f, 0.0f});
    auto& box = g.AddComponent<engine::BoxCollider>();
    box.SetSize({to - from, 1.0f, 4.0f});
    box.SetCenter({0.0f, -0.5f, 0.0f});
    return box;
  }
  /// A unit's living body as its template builds it: an upright capsule, pivot at the feet.
  engine::Rigidbody& Figure(float x) {
    engine::GameObject& g = Make("Figure");
    g.transform().SetPosition({x, 0.0f, 0.0f});
    auto& body = g.AddComponent<engine::Rigidbody>();
    body.SetFreezeRotation(true);
    auto& capsule = g.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.6f);
    capsule.SetCenter({0.0f, 0.8f, 0.0f});
    g.AddComponent<content::GroundContact>().groundLayers = Layers::kTileMask;
    return body;
  }
  static float Across(const engine::Rigidbody& body) {
    const Vec3 v = body.Velocity();
    return glm::length(Vec3(v.x, 0.0f, v.z));
  }
};

TEST_F(GroundContactTest, TheFeetBrakeOnTheGroundUnderThemNowAndNotOnWhatTheyStoodOnBefore) {
  // A tile from x = -3 to 1 and the next one from 1 to 5. The figure settles on the first, its
  // ground changes, then it is shoved (along the seam, clear of the next tile's side): it stops
  // where ground holds it and flies on (a long way) where nothing under its feet does.
  struct Case {
    const char* name;
    float startX;
    std::function<void(engine::BoxCollider& first, engine::BoxCollider& next)> change;
    bool held;
    bool falls;  // nothing holds its body up any more
    Vec3 shove{0.0f, 0.0f, 3.0f};
  };
  const Case cases[] = {
      {"on its own tile", 0.0f, [](engine::BoxCollider&, engine::BoxCollider&) {}, true, false},
      {"its tile moved away below it (a level moved)", 0.0f,
       [](engine::BoxCollider& first, engine::BoxCollider&) { first.transform().SetPosition({-1.0f, -5.0f, 0.0f}); },
       false, true},
      {"its tile moved away and the next one moved in under it", 0.0f,
       [](engine::BoxCollider& first, engine::BoxCollider& next) {
         first.transform().SetPosition({-1.0f, -5.0f, 0.0f});
         next.transform().SetPosition({0.0f, 0.0f, 0.0f});
       },
       true, false},
      {"its tile disabled", 0.0f, [](engine::BoxCollider& first, engine::BoxCollider&) { first.SetEnabled(false); },
       false, true},
      {"its tile turned into a trigger", 0.0f,
       [](engine::BoxCollider& first, engine::BoxCollider&) { first.SetIsTrigger(true); }, false, true},
      {"its tile put on a layer the feet do not stand on", 0.0f,
       [](engine::BoxCollider& first, engine::BoxCollider&) { first.gameObject().SetLayer(0); }, false, false},
      {"on the next tile after walking onto it, the first one gone", 0.8f,
       [](engine::BoxCollider& first, engine::BoxCollider&) { first.SetEnabled(false); }, true, false},
      {"off the edge of the only tile (a bridge's end), after a brake while on it", 0.6f,
       [](engine::BoxCollider&, engine::BoxCollider& next) { next.SetEnabled(false); }, false, true,
       {5.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    engine::BoxCollider& first = Tile("First", -3.0f, 1.0f);
    engine::BoxCollider& next = Tile("Next", 1.0f, 5.0f);
    engine::Rigidbody& body = Figure(c.startX);
    Rt().RunFor(0.3);
    if (c.startX > 0.7f) {
      // Onto the next tile, across the seam, where it comes to a stop.
      body.SetVelocity({4.0f, 0.0f, 0.0f});
      Rt().RunFor(0.5);
      ASSERT_GT(body.transform().Position().x, 1.0f);
      ASSERT_LT(Across(body), 0.05f) << "the next tile holds it";
    }
    c.change(first, next);
    body.SetVelocity(c.shove);
    Rt().RunFor(0.4);
    if (c.held) {
      EXPECT_LT(Across(body), 0.05f);
    } else {
      EXPECT_GT(Across(body), 1.5f) << "the feet do not brake it";
    }
    if (c.falls) {
      EXPECT_LT(body.transform().Position().y, -0.1f);
    } else {
      EXPECT_NEAR(body.transform().Position().y, 0.0f, 0.05f);
    }
  }
}

}  // namespace
