// Resource points: units taken from the end of the parts list, sprays, breaking parts, shakes,
// and the regrowth that makes a point minable again only at its very end.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "content/palette.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/view/mesh_renderer.h"
#include "game/player/mining_piece.h"
#include "game/player/resource_point.h"
#include "player_fixture.h"
#include "game/physics_layers.h"

namespace playertest {
namespace {

using ResourceBehaviour::MiningPart;
using ResourceBehaviour::MiningPiece;
using ResourceBehaviour::ResourcePoint;

/// Marks a destruction effect copy.
class Effect final : public engine::Component {};

// Calls Mine directly on hand-built points, so no character or chop animation takes part.
// MakePoint fills in the point's settings, prefabs and parts, and the helpers then count pieces,
// effects and running tweens in the scene. Timings are counted in frames of 1/60 s, mostly around
// two durations: 0.2 s for a part to break off or grow back, and the point's own respawn time.
class ResourcePointTest : public PlayerTest {
 protected:
  // Pieces of one spray start in one spot; here they pass through each other.
  static constexpr int kPieceLayer = Layers::kPiece;

  void SetUp() override {
    PlayerTest::SetUp();
    // Overlapping bodies would push each other apart, and the launch velocities read after a step
    // would no longer be the ones given.
    engine::Physics::IgnoreLayerCollision(kPieceLayer, kPieceLayer);
    head = &Make("Head");
    head->transform().SetPosition({0.0f, 2.0f, -3.0f});
  }

  /// A point at (0, 0, 0) with one part per entry of `detach`, each a shape at its own place
  /// whose look sits 0.25 above its pivot.
  ResourcePoint& MakePoint(const std::vector<bool>& detach, float respawn = 10.0f, glm::ivec2 range = {4, 8}) {
    engine::GameObject& object = Make("Point");
    auto& point = object.AddComponent<ResourcePoint>();
    point.ResourceType = ResourceType::Stone;
    point._respawnTime = respawn;
    point._numRange = range;
    point._piecePrefab = engine::Prefab("Piece", [](engine::GameObject& root) {
      root.SetLayer(kPieceLayer);
      // Without gravity the upward speed after a physics step is still the launch speed, which is
      // compared to within 0.001.
      root.AddComponent<engine::Rigidbody>().SetUseGravity(false);
      root.AddComponent<engine::BoxCollider>().SetSize(Vec3(0.1f));
      root.AddComponent<MiningPiece>().ResourceType = ResourceType::Stone;
    });
    point._destructionEffect = engine::Prefab("Effect", [](engine::GameObject& root) { root.AddComponent<Effect>(); });
    // The amount has to be set and applied first: OnChangeAmount sizes the parts list to one entry
    // per unit, and the loop below writes into those entries by index.
    point._amount = static_cast<int>(detach.size());
    point.OnChangeAmount();
    for (size_t i = 0; i < detach.size(); ++i) {
      engine::GameObject& part = Make("Part" + std::to_string(i), &object.transform());
      part.transform().SetLocalPosition({static_cast<float>(i), 0.5f, 0.0f});
      part.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, Vec3(0.5f), content::Palette::kRock)
          .SetMeshOffset({0.0f, 0.25f, 0.0f});
      point._parts[i] = MiningPart{detach[i], &part};
      parts.push_back(&part);
    }
    return point;
  }

  std::vector<MiningPiece*> Pieces() { return engine::FindObjectsOfType<MiningPiece>(); }
  size_t Effects() { return engine::FindObjectsOfType<Effect>().size(); }
  // Counts whatever tweens run on the part, so the shrinking of a part that breaks off is counted
  // as well as a shake.
  static int Shakes(const engine::GameObject& part) { return engine::Tween::CountOf(part.transform()); }
  // The look's centre, not the pivot: part 2 rests with its pivot at (2, 0.5, 0) and its centre at
  // (2, 0.75, 0), so a spray from the pivot would be noticed.
  Vec3 Centre(size_t i) { return parts[i]->GetComponent<engine::MeshRenderer>()->WorldBounds().center; }

  engine::GameObject* head = nullptr;
  // MakePoint only appends here. A test that builds several points clears the list before each, or
  // the indices would still mean the first point's parts.
  std::vector<engine::GameObject*> parts;
};

TEST_F(ResourcePointTest, AUnitTakenFromTheEndBreaksItsPartOffInASpray) {
  // The upper end of the range is exclusive: {3, 4} gives exactly 3 pieces per unit.
  auto& point = MakePoint({true, true, true}, 10.0f, {3, 4});
  EXPECT_TRUE(point.CanMine());
  point.Mine(1, head->transform());
  EXPECT_EQ(point._resourcesLeft, 2);
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 3u);
  for (MiningPiece* piece : pieces) {
    EXPECT_EQ(piece->transform().Position(), Centre(2)) << "out of the centre of the last part's look";
    EXPECT_EQ(piece->transform().Rotation(), engine::kQuatIdentity);
  }
  EXPECT_EQ(Effects(), 1u);
  EXPECT_EQ(engine::FindObjectsOfType<Effect>()[0]->transform().Position(), Centre(2));
  // The broken part shrinks away; the two left shake.
  EXPECT_EQ(Shakes(*parts[0]), 1);
  EXPECT_EQ(Shakes(*parts[1]), 1);
  // 13 frames are about 0.217 s, just past the 0.2 s a part takes to shrink away.
  Frames(13);
  EXPECT_FALSE(parts[2]->ActiveSelf());
  EXPECT_EQ(parts[2]->transform().LocalScale(), Vec3(0.0f));
  EXPECT_TRUE(parts[1]->ActiveSelf());
  Frames(60 * 5);
  EXPECT_EQ(Effects(), 0u) << "the effect goes after 5 s";
}

TEST_F(ResourcePointTest, PiecesLeaveStraightUpAtTheStrengthAndSidewaysAtMostAsFast) {
  // 20 pieces for each of 5 units make the 100 expected below, enough to judge the sideways
  // spread.
  auto& point = MakePoint({true, true, true, true, true}, 10.0f, {20, 21});
  point._strength = 6.0f;
  point.Mine(5, head->transform());
  ASSERT_EQ(Pieces().size(), 100u);
  // A frame need not contain a physics step, so frames run until the step count moves; only then
  // are the velocities read.
  const int64_t step = engine::PhysicsWorld::Get().StepCount();
  while (engine::PhysicsWorld::Get().StepCount() == step) Frames(1);
  float widest = 0.0f;
  for (MiningPiece* piece : Pieces()) {
    const Vec3 v = piece->GetComponent<engine::Rigidbody>()->Velocity();
    EXPECT_NEAR(v.y, 6.0f, 1e-3f);
    const float side = glm::length(Vec2(v.x, v.z));
    EXPECT_LE(side, 6.0f + 1e-3f);
    widest = std::max(widest, side);
  }
  // Fails only if all 100 pieces stay within two thirds of the strength sideways.
  EXPECT_GT(widest, 4.0f) << "the sideways part is spread, not always small";
}

TEST_F(ResourcePointTest, MiningEdgeCases) {
  struct Case {
    const char* name;
    std::vector<bool> detach;
    int leftBefore;
    int strength;
    int leftAfter;
    size_t effects;
    std::vector<int> shaken;  // indices of parts with a shake running
    bool recharging;
  };
  const Case cases[] = {
      {"empty point", {true, true, true}, 0, 1, 0, 0, {}, false},
      {"strength beyond what is left", {true, true, true, true}, 2, 5, 0, 2, {}, true},
      {"strength 0 only shakes", {true, true, true}, 3, 0, 3, 0, {0, 1, 2}, false},
      {"non-detaching entries are not shaken", {true, true, false, false}, 4, 1, 3, 0, {0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parts.clear();
    auto& point = MakePoint(c.detach);
    // Set directly instead of by earlier hits, so no tween is running yet and the counts below
    // come from this one call. It also explains the empty case: no hit took its last unit, so no
    // regrowth is under way.
    point._resourcesLeft = c.leftBefore;
    // Copies from earlier cases may still be in the scene, so only the differences are compared.
    const size_t piecesBefore = Pieces().size();
    const size_t effectsBefore = Effects();
    point.Mine(c.strength, head->transform());
    EXPECT_EQ(point._resourcesLeft, c.leftAfter);
    EXPECT_EQ(Effects() - effectsBefore, c.effects);
    const size_t sprays = static_cast<size_t>(c.leftBefore - c.leftAfter);
    // The default range {4, 8} gives 4 to 7 pieces per unit taken. Strength 5 on 2 remaining units
    // takes 2, so 8 to 14 pieces.
    EXPECT_GE(Pieces().size() - piecesBefore, 4 * sprays);
    EXPECT_LE(Pieces().size() - piecesBefore, 7 * sprays);
    for (size_t i = 0; i < parts.size(); ++i) {
      // The units taken are the indices from leftAfter up to leftBefore. With 2 left and strength
      // 5 these are 0 and 1, each with one shrink tween; parts 2 and 3, beyond the units left,
      // must stay untouched.
      const bool breaking = static_cast<int>(i) >= c.leftAfter && static_cast<int>(i) < c.leftBefore && c.detach[i];
      const bool shaken = std::count(c.shaken.begin(), c.shaken.end(), static_cast<int>(i)) > 0;
      EXPECT_EQ(Shakes(*parts[i]), (shaken ? 1 : 0) + (breaking ? 1 : 0)) << "part " << i;
    }
    EXPECT_EQ(point.IsRecharging(), c.recharging);
    EXPECT_EQ(point.RunningCoroutineCount(), c.recharging ? 1u : 0u) << "regrowth starts once";
    point.gameObject().SetActive(false);
  }
}

TEST_F(ResourcePointTest, APointOfNoUnitsIsNeverMinable) {
  auto& point = MakePoint({});
  EXPECT_EQ(point._resourcesLeft, 0);
  EXPECT_FALSE(point.CanMine());
  point.Mine(3, head->transform());
  // 12 s is longer than the 10 s respawn time, so a regrowth started by mistake would have shown
  // itself.
  Frames(60 * 12);
  EXPECT_FALSE(point.CanMine());
  EXPECT_TRUE(Pieces().empty());
}

// The range {0, 1} can only give 0 pieces; the effect and the break must not depend on there being
// any.
TEST_F(ResourcePointTest, AHitWithoutPiecesStillBreaksThePart) {
  auto& point = MakePoint({true, true}, 10.0f, {0, 1});
  point.Mine(1, head->transform());
  EXPECT_TRUE(Pieces().empty());
  EXPECT_EQ(Effects(), 1u);
  Frames(13);
  EXPECT_FALSE(parts[1]->ActiveSelf());
}

TEST_F(ResourcePointTest, TrailingEntriesThatDoNotDetachSprayOutOfTheLastPartThatDoes) {
  auto& point = MakePoint({true, true, false, false}, 1.0f, {1, 2});
  for (int hit = 0; hit < 2; ++hit) {
    const Vec3 source = Centre(1);  // where it is, shaken or not
    // These two hits take entries 3 and 2, which do not detach, so both spray from part 1 while
    // its own unit is still there.
    point.Mine(1, head->transform());
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), static_cast<size_t>(hit + 1));
    EXPECT_EQ(pieces.back()->transform().Position(), source) << "out of the last part that detaches";
    Frames(15);
    EXPECT_EQ(Effects(), 0u);
    for (engine::GameObject* part : parts) EXPECT_TRUE(part->ActiveSelf()) << "nothing breaks off";
  }

  // Now the units of parts 1 and 0 go, with no frame in between; the second hit empties the point
  // and starts the regrowth.
  point.Mine(1, head->transform());
  point.Mine(1, head->transform());
  Frames(13);
  EXPECT_FALSE(parts[1]->ActiveSelf());
  EXPECT_FALSE(parts[0]->ActiveSelf());
  EXPECT_TRUE(parts[2]->ActiveSelf()) << "the parts of non-detaching entries never go";
  EXPECT_EQ(Effects(), 2u);
  EXPECT_FALSE(point.CanMine());

  // 1 s of respawn and 0.2 s for each of the two detaching parts.
  Frames(60 + 24 - 13 - 2);
  // Regrowth is due after 60 + 24 = 84 frames. 13 + 69 = 82 have passed, two short; the four below
  // lead to 86.
  EXPECT_FALSE(point.CanMine());
  Frames(4);
  EXPECT_TRUE(point.CanMine());
  EXPECT_EQ(point._resourcesLeft, 4);
  EXPECT_EQ(parts[0]->transform().LocalScale(), engine::kVecOne);
  EXPECT_EQ(parts[1]->transform().LocalScale(), engine::kVecOne);
}

TEST_F(ResourcePointTest, RegrowsPartByPartAndIsMinableOnlyAfterTheLast) {
  // 10 s + 5 × 0.2 s = 11 s after the last unit.
  auto& point = MakePoint({true, true, true, true, true}, 10.0f, {0, 1});
  point.Mine(5, head->transform());
  const double exhausted = engine::Time::GameTime();
  bool sawSomeRegrown = false;
  // Stops about two frames before the 11 s are up, so that rounding to whole frames cannot make
  // the point minable inside the loop.
  while (engine::Time::GameTime() - exhausted < 11.0 - 2.0 / 60.0) {
    Frames(1);
    ASSERT_FALSE(point.CanMine()) << "at " << engine::Time::GameTime() - exhausted << " s";
    if (parts[0]->ActiveSelf() && !parts[4]->ActiveSelf()) sawSomeRegrown = true;
  }
  EXPECT_TRUE(sawSomeRegrown) << "parts come back one after another, from the first";
  // A small window around the due time: the loop ends as soon as the point is minable, and the
  // time reached is checked below.
  for (int i = 0; i < 4 && !point.CanMine(); ++i) Frames(1);
  EXPECT_TRUE(point.CanMine());
  EXPECT_NEAR(engine::Time::GameTime() - exhausted, 11.0, 2.0 / 60.0 + 1e-9);
  EXPECT_EQ(point._resourcesLeft, 5);
  for (engine::GameObject* part : parts) {
    EXPECT_TRUE(part->ActiveSelf());
    EXPECT_EQ(part->transform().LocalScale(), engine::kVecOne);
  }
}

TEST_F(ResourcePointTest, EveryRespawnTimeRegrowsEveryPartToStay) {
  // Respawn times shorter than the 0.2 s break start the regrowth while the part still shrinks;
  // the shrink must not hide the regrown part when it would have ended.
  for (float respawn : {0.0f, 0.1f, 0.19f, 0.2f, 0.5f, 3.0f}) {
    SCOPED_TRACE(respawn);
    // The previous round destroyed its point and the parts under it, so the old pointers must go
    // before new ones are added.
    parts.clear();
    auto& point = MakePoint({true, true, true}, respawn, {0, 1});
    point.Mine(3, head->transform());
    // 0.2 s for each of three parts and 0.5 s to spare. For a respawn of 0.1 s that is 1.2 s, long
    // after the shrink begun by the hit would have ended at 0.2 s.
    Rt().RunFor(respawn + 3 * 0.2 + 0.5);
    ASSERT_TRUE(point.CanMine()) << "regrowth finished";
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(parts[i]->ActiveSelf()) << "part " << i;
      EXPECT_EQ(parts[i]->transform().LocalScale(), engine::kVecOne) << "part " << i;
    }
    engine::Destroy(point.gameObject());
    Frames(1);
  }
}

TEST_F(ResourcePointTest, ADeactivatedPointDropsItsRegrowth) {
  auto& point = MakePoint({true, true}, 1.0f, {0, 1});
  point.Mine(2, head->transform());
  point.gameObject().SetActive(false);
  point.gameObject().SetActive(true);
  // 2 s is more than the 1 + 2 × 0.2 = 1.4 s a full regrowth needs, so a routine that had survived
  // would have finished.
  Frames(120);
  EXPECT_FALSE(point.CanMine()) << "the waiting routine ended with the deactivation";
  EXPECT_FALSE(parts[0]->ActiveSelf());
}

TEST_F(ResourcePointTest, QuickHitsLeaveTheStandingPartsOnTheirPlaces) {
  auto& point = MakePoint({true, true, true, true, true}, 10.0f, {0, 1});
  std::vector<Vec3> rest;
  // Taken before the first hit. A shake that took a displaced part's position as its rest would
  // leave the part off this place for good.
  for (engine::GameObject* part : parts) rest.push_back(part->transform().LocalPosition());
  for (int hit = 0; hit < 3; ++hit) {
    point.Mine(1, head->transform());
    Frames(20);  // the next hit comes while the shakes run
  }
  // With the 20 frames of the last round this makes 1.5 s since the last hit, for the shakes to
  // run out. The three hits took parts 4, 3 and 2, so 0 and 1 are still standing.
  Frames(70);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(parts[i]->transform().LocalPosition(), rest[i]) << "part " << i;
}

TEST_F(ResourcePointTest, OnChangeAmountKeepsOneEntryPerUnit) {
  auto& point = MakePoint({true, true, true, true});
  point._amount = 2;
  point.OnChangeAmount();
  ASSERT_EQ(point._parts.size(), 2u);
  EXPECT_EQ(point._parts[1].PartTransform.Get(), parts[1]) << "the first entries are kept";
  // Changing the amount also refills the point to the new amount.
  EXPECT_EQ(point._resourcesLeft, 2);
  point._amount = 3;
  point.OnChangeAmount();
  ASSERT_EQ(point._parts.size(), 3u);
  // The added entry is blank: part 2 still exists in the scene, but its entry was dropped when the
  // list shrank and does not come back.
  EXPECT_FALSE(point._parts[2].ShouldDetach);
  EXPECT_FALSE(point._parts[2].PartTransform);
  EXPECT_EQ(point._resourcesLeft, 3);
}

}  // namespace
}  // namespace playertest
