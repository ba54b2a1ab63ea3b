// Mining: what is in reach, the tool the first point names, every minable point hit by each
// impact, and stopping when nothing in reach is left. The chop clip's calls are sent by hand
// here, as the animator would send them.

#include <vector>

#include <gtest/gtest.h>

#include "content/palette.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/view/mesh_renderer.h"
#include "game/player/mining_piece.h"
#include "game/player/resource_point.h"
#include "player_fixture.h"
#include "game/physics_layers.h"

namespace playertest {
namespace {

using kits::haptics::HapticType;
using ResourceBehaviour::MiningPart;
using ResourceBehaviour::MiningPiece;
using ResourceBehaviour::ResourcePoint;
using UnitsBehaviour::Player::Mining;

// The miner is built inactive with a level already running. A test places its resource points,
// calls Start() to switch the miner on, then uses Hit() for an impact and Disarm() for the end of
// a swing.
class MiningTest : public PlayerTest {
 protected:
  static constexpr int kPieceLayer = Layers::kPiece;

  void SetUp() override {
    PlayerTest::SetUp();
    // Pieces thrown from neighbouring points pass through one another, so a collision between them
    // cannot change their flight.
    engine::Physics::IgnoreLayerCollision(kPieceLayer, kPieceLayer);
    MakeBackPack();
    // The level has to be running, or the backpack would drop the pieces that arrive.
    hub->StartLevel();
    miner = &Make("Miner");
    // Kept inactive until Start(), so Mining does not run before its tools, head and reach point
    // are assigned below.
    miner->SetActive(false);
    animator = &miner->AddComponent<engine::Animator>();
    (void)animator->SetController(CharacterParameters());
    mining = &miner->AddComponent<Mining>();
    pickaxe = &Make("Pickaxe", &miner->transform());
    axe = &Make("Axe", &miner->transform());
    pickaxe->SetActive(false);
    axe->SetActive(false);
    head = &Make("Head", &miner->transform());
    head->transform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    engine::GameObject& reach = Make("MiningPoint", &miner->transform());
    // The reach is a child of the miner, so moving the miner moves it too. With the miner at the
    // origin its centre is at (0, 0.5, 0.8).
    reach.transform().SetLocalPosition({0.0f, 0.5f, 0.8f});
    mining->_pickaxe = pickaxe;
    mining->_axe = axe;
    mining->_head = head;
    mining->_miningPoint = &reach;
    mining->_sphereSize = 0.8f;
  }

  /// A point of `units` detaching parts at `at`, its collider (radius 0.5, layer 7) on the
  /// point's own object, one piece per unit taken.
  ResourcePoint& MakePoint(ResourceType type, Vec3 at, int units) {
    engine::GameObject& object = Make(std::string("Point ") + ResourceBehaviour::ResourceName(type));
    object.SetLayer(Layers::kResource);
    object.transform().SetPosition(at);
    object.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    auto& point = object.AddComponent<ResourcePoint>();
    point.ResourceType = type;
    // The upper end is not drawn, so the range {1, 2} gives exactly one piece. The tests that
    // count pieces depend on this.
    point._numRange = {1, 2};
    // Longer than any test here runs, so a spent point does not come back in the middle of one.
    point._respawnTime = 30.0f;
    point._piecePrefab = engine::Prefab("Piece", [type](engine::GameObject& root) {
      root.SetLayer(kPieceLayer);
      root.AddComponent<engine::Rigidbody>().SetUseGravity(false);
      root.AddComponent<engine::BoxCollider>().SetSize(Vec3(0.1f));
      root.AddComponent<MiningPiece>().ResourceType = type;
    });
    // The amount is applied before the loop, because the loop writes into _parts by index and
    // needs the slots to exist.
    point._amount = units;
    point.OnChangeAmount();
    for (int i = 0; i < units; ++i) {
      engine::GameObject& part = Make("Part", &object.transform());
      part.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Sphere, Vec3(0.4f), content::Palette::kRock);
      point._parts[static_cast<size_t>(i)] = MiningPart{true, &part};
    }
    return point;
  }

  // The miner is placed before it is switched on, so its first look at the surroundings is from
  // the right spot. The step then gives physics and the watch time to react.
  void Start(Vec3 at = Vec3(0.0f)) {
    miner->transform().SetPosition(at);
    miner->SetActive(true);
    Steps(1);
  }
  void Steps(int n) {
    const int64_t target = engine::PhysicsWorld::Get().StepCount() + n;
    while (engine::PhysicsWorld::Get().StepCount() < target) Frames(1);
  }
  // The message is sent by name, so this string has to match the method on Mining. The same goes
  // for DisarmTool below.
  void Hit() { miner->SendMessage("HitResource"); }
  void Disarm() { miner->SendMessage("DisarmTool"); }
  bool Chop() const { return animator->GetBool("Chop"); }
  // Counts the pieces alive now. Those that have reached the head are gone and no longer included.
  size_t Pieces() { return engine::FindObjectsOfType<MiningPiece>().size(); }

  engine::GameObject* miner = nullptr;
  engine::Animator* animator = nullptr;
  Mining* mining = nullptr;
  engine::GameObject* pickaxe = nullptr;
  engine::GameObject* axe = nullptr;
  engine::GameObject* head = nullptr;
};

// The reach sphere sits 0.8 ahead of the miner at the origin: points at z = 1.2 are in reach.
constexpr Vec3 kAhead{0.0f, 0.5f, 1.2f};
// The centre is about 0.72 from the reach centre, against 0.4 for kAhead, and the colliders of
// MakePoint have radius 0.5. Both points are therefore in reach together.
constexpr Vec3 kAheadLeft{-0.6f, 0.5f, 1.2f};

TEST_F(MiningTest, NothingInReachMeansNoChopping) {
  // The near side of this collider is at z = 3.0, more than 2 units beyond the reach centre at
  // 0.8.
  MakePoint(ResourceType::Stone, {0.0f, 0.5f, 3.5f}, 3);
  Start();
  // More steps give the watch several chances to start chopping by mistake.
  Steps(20);
  EXPECT_FALSE(mining->IsMining());
  EXPECT_FALSE(Chop());
  EXPECT_FALSE(pickaxe->ActiveSelf());
  EXPECT_FALSE(axe->ActiveSelf());
}

TEST_F(MiningTest, TheFirstPointInReachNamesTheToolEvenWhenItIsSpent) {
  auto& stone = MakePoint(ResourceType::Stone, kAhead, 2);
  // Emptied by hand, so the stone can still be found by the query but can no longer be mined.
  stone._resourcesLeft = 0;
  auto& tree = MakePoint(ResourceType::Wood, kAheadLeft, 2);
  // The tool depends on the order of the query, so that order is confirmed first. Were the tree in
  // front, the axe would be the right tool and the checks below would mislead.
  ASSERT_EQ(mining->GetAllResourcesInPoint(), (std::vector<ResourcePoint*>{&stone, &tree}));
  Start();
  // Mining starts because of the tree. One point with something left is enough, even though a
  // spent one comes first.
  EXPECT_TRUE(mining->IsMining());
  EXPECT_TRUE(Chop());
  EXPECT_TRUE(pickaxe->ActiveSelf()) << "the stone came first in the query";
  EXPECT_FALSE(axe->ActiveSelf());
  Hit();
  EXPECT_EQ(tree._resourcesLeft, 1) << "the tree is what gets chopped";
  EXPECT_EQ(stone._resourcesLeft, 0);
  // A pulse is given per point actually hit, so the spent stone adds none.
  EXPECT_EQ(Pulses(HapticType::LightImpact), 1u);
}

TEST_F(MiningTest, EveryImpactHitsEveryMinablePointInReach) {
  auto& stone = MakePoint(ResourceType::Stone, kAhead, 3);
  auto& tree = MakePoint(ResourceType::Wood, kAheadLeft, 3);
  Start();
  Hit();
  EXPECT_EQ(stone._resourcesLeft, 2);
  EXPECT_EQ(tree._resourcesLeft, 2);
  // One impact gives two pulses here, one for each point it takes a unit from.
  EXPECT_EQ(Pulses(HapticType::LightImpact), 2u);
  EXPECT_EQ(Pieces(), 2u) << "one spray from each";
  Frames(100);  // the pieces reach the head and are counted
  EXPECT_EQ(backPack->GetAmount(ResourceType::Stone), 1);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 1);
  EXPECT_EQ(Pieces(), 0u);
}

TEST_F(MiningTest, WalkingAwayStopsAtTheNextEndOfASwing) {
  auto& stone = MakePoint(ResourceType::Stone, kAhead, 3);
  Start();
  ASSERT_TRUE(mining->IsMining());
  // Leaving does not stop the chopping by itself. The state holds until Disarm() looks again and
  // finds nothing in reach.
  miner->transform().SetPosition({10.0f, 0.0f, 0.0f});
  Hit();
  EXPECT_EQ(stone._resourcesLeft, 3) << "an impact with nothing in reach does nothing";
  // The total covers every kind of pulse, so an empty impact may not trigger a different one
  // either.
  EXPECT_EQ(kits::haptics::Haptics::Get().TotalCount(), 0u);
  EXPECT_EQ(Pieces(), 0u);
  Disarm();
  EXPECT_FALSE(mining->IsMining());
  EXPECT_FALSE(Chop());
  EXPECT_FALSE(pickaxe->ActiveSelf());

  // Back at once: the watch resumes only after its half-second pause.
  miner->transform().SetPosition({0.0f, 0.0f, 0.0f});
  // The clock starts after the stop and with the stone in reach again, so the time measured is the
  // pause alone. The 2 s limit in the loop ends the wait if mining never resumes.
  const double stopped = engine::Time::GameTime();
  while (!mining->IsMining() && engine::Time::GameTime() - stopped < 2.0) Frames(1);
  EXPECT_TRUE(mining->IsMining());
  // Mining must not resume before the half second is up, and the line below allows three frames of
  // delay after it.
  EXPECT_GE(engine::Time::GameTime() - stopped, 0.5);
  EXPECT_LT(engine::Time::GameTime() - stopped, 0.5 + 3.0 / 60.0);
  EXPECT_TRUE(pickaxe->ActiveSelf());
}

TEST_F(MiningTest, APointSpentByAnImpactIsLeftAloneAndMiningStops) {
  auto& stone = MakePoint(ResourceType::Stone, kAhead, 1);
  Start();
  Hit();
  EXPECT_EQ(stone._resourcesLeft, 0);
  EXPECT_FALSE(stone.CanMine());
  // The stone is still in reach but has nothing left. A second impact must therefore give no pulse
  // and no piece, which keeps both totals at 1.
  Hit();
  EXPECT_EQ(Pulses(HapticType::LightImpact), 1u);
  EXPECT_EQ(Pieces(), 1u);
  Disarm();
  EXPECT_FALSE(mining->IsMining());
  EXPECT_FALSE(Chop());
}

TEST_F(MiningTest, ThePickaxeStaysWhileTheSwingsGoOnIntoATree) {
  // The stone has one unit and the tree two. The first impact takes one from each, leaving 0 and
  // 1, and the second finishes the tree.
  MakePoint(ResourceType::Stone, kAhead, 1);
  auto& tree = MakePoint(ResourceType::Wood, kAheadLeft, 2);
  Start();
  ASSERT_TRUE(pickaxe->ActiveSelf());
  Hit();  // the stone is spent
  Disarm();
  EXPECT_TRUE(mining->IsMining()) << "the tree can still be mined: nothing changes";
  EXPECT_TRUE(Chop());
  EXPECT_TRUE(pickaxe->ActiveSelf());
  EXPECT_FALSE(axe->ActiveSelf()) << "the tool is chosen once, when chopping starts";
  Steps(60);
  Hit();
  EXPECT_EQ(tree._resourcesLeft, 0);
  Disarm();
  EXPECT_FALSE(mining->IsMining());
  EXPECT_FALSE(pickaxe->ActiveSelf());
}

TEST_F(MiningTest, AToolLeftShownFromAnEarlierGameStaysBesideTheNewOne) {
  MakePoint(ResourceType::Iron, kAhead, 3);
  Start();
  ASSERT_TRUE(pickaxe->ActiveSelf());
  // Switching the miner off sends no DisarmTool, so nothing hides the pickaxe.
  miner->SetActive(false);  // the game ends mid-chop
  EXPECT_TRUE(pickaxe->ActiveSelf());

  // Placed 20 units away along x, so that the iron at the origin is out of reach and the tree
  // alone decides the tool.
  auto& tree = MakePoint(ResourceType::Wood, {20.0f, 0.5f, 1.2f}, 1);
  Start({20.0f, 0.0f, 0.0f});
  EXPECT_TRUE(Chop()) << "chopping starts anew";
  EXPECT_TRUE(axe->ActiveSelf());
  EXPECT_TRUE(pickaxe->ActiveSelf()) << "until a stop hides both";
  Hit();
  EXPECT_EQ(tree._resourcesLeft, 0);
  // A stop hides both tools, whichever was chosen, and this is what clears the pickaxe left from
  // before.
  Disarm();
  EXPECT_FALSE(axe->ActiveSelf());
  EXPECT_FALSE(pickaxe->ActiveSelf());
}

TEST_F(MiningTest, ReachFindsEachPointOnceThroughItsParents) {
  // A tree whose colliders are on its parts, the point on their parent.
  engine::GameObject& tree = Make("Tree");
  tree.transform().SetPosition(kAhead);
  auto& point = tree.AddComponent<ResourcePoint>();
  point.ResourceType = ResourceType::Wood;
  // Both trunks lie in reach and lead up to the same parent, so the query meets this point twice
  // and must list it once.
  for (float x : {-0.2f, 0.2f}) {
    engine::GameObject& trunk = Make("Trunk", &tree.transform());
    trunk.SetLayer(Layers::kResource);
    trunk.transform().SetLocalPosition({x, 0.0f, 0.0f});
    trunk.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
  }
  // On the resource layer without a point, and a point off the resource layer: neither counts.
  engine::GameObject& bare = Make("Bare");
  // This one passes the layer filter but has no ResourcePoint on itself or a parent, so it must be
  // skipped and not listed as null.
  bare.SetLayer(Layers::kResource);
  bare.transform().SetPosition(kAheadLeft);
  bare.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
  engine::GameObject& elsewhere = Make("Elsewhere");
  elsewhere.transform().SetPosition(kAheadLeft);
  elsewhere.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
  // The reverse case: it has a point and is close enough, but its object was never put on the
  // resource layer, so the query must not find it.
  elsewhere.AddComponent<ResourcePoint>();
  Start();
  EXPECT_EQ(mining->GetAllResourcesInPoint(), std::vector<ResourcePoint*>{&point});
}

}  // namespace
}  // namespace playertest
