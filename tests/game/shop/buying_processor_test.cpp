// The buying process: the charge at once, one piece per unit of price sent 0.3 s apart from the
// character's spawn point, each landing at the tower a second later, the unit when the last one
// lands; purchases side by side, the character walking away or leaving the game meanwhile.

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "shop_fixture.h"

using namespace shoptest;

namespace {

class BuyingTest : public ShopTest {
 protected:
  /// The player's lane at the origin whose towers sell only a Warrior (paid in Iron) at
  /// `price`, the character 4 behind the tower, the game started and 10 Iron held.
  void SetUpPurchase(int price) {
    tower = &MakeLane(Vec3(0.0f), {Priced(UnitType::Warrior, price)});
    character = MakeCharacter({0.0f, 0.0f, -4.0f});
    StartWithEveryResource();
    Fill(ResourceType::Iron, 10);
    Frames(1);
  }
  void Buy() { character.processor->TryBuy(*tower, UnitType::Warrior); }
  Vec3 SpawnAt() { return character.spawnPoint->transform().Position(); }
  Vec3 LandAt() { return tower->CollectionPoint->transform().Position(); }
  std::vector<engine::GameObject*> Pieces() { return Named(PieceName(ResourceType::Iron)); }

  /// Runs frame by frame for `seconds` after `start`, noting when the unit count grows and when
  /// new pieces appear (seconds after `start`).
  struct Timeline {
    std::vector<double> units;
    std::vector<double> pieces;
  };
  Timeline Watch(double start, double seconds) {
    Timeline t;
    // By handle: a freed piece's memory may hold the next one.
    std::vector<engine::Handle<engine::GameObject>> seen;
    for (engine::GameObject* p : Pieces()) seen.emplace_back(p);
    size_t units = Units().size();
    while (Now() - start < seconds) {
      Frames(1);
      for (engine::GameObject* p : Pieces()) {
        const engine::Handle<engine::GameObject> piece(p);
        if (std::find(seen.begin(), seen.end(), piece) == seen.end()) {
          seen.push_back(piece);
          t.pieces.push_back(Now() - start);
        }
      }
      for (; units < Units().size(); ++units) t.units.push_back(Now() - start);
    }
    return t;
  }

  BattleBehaviour::ShopTower* tower = nullptr;
  Character character;
};

// A piece made inside a frame advances in that frame, so its landing may come one frame before
// the exact second; two frames keeps clear of the next piece (0.3 s).
constexpr double kSlack = 2.0 / 60.0;

TEST_F(BuyingTest, TheUnitAppearsWhenTheLastPieceLands) {
  struct Case {
    int price;
    bool unit;
    double at;  // seconds after the click
  };
  for (const Case c : {Case{0, false, 0.0}, Case{1, true, 1.0}, Case{2, true, 1.3}, Case{5, true, 2.2}}) {
    SCOPED_TRACE(testing::Message() << "price " << c.price);
    TearDown();
    SetUp();
    SetUpPurchase(c.price);
    const size_t knocks = Knocks();
    const double clicked = Now();
    Buy();
    EXPECT_EQ(Held(ResourceType::Iron), 10 - c.price) << "charged at once";
    EXPECT_EQ(Pieces().size(), c.price > 0 ? 1u : 0u) << "the first piece leaves with the click";
    EXPECT_EQ(Knocks() - knocks, c.price > 0 ? 1u : 0u);

    const Timeline t = Watch(clicked, 3.0);
    EXPECT_EQ(Knocks() - knocks, static_cast<size_t>(c.price)) << "one knock per piece";
    ASSERT_EQ(t.pieces.size() + (c.price > 0 ? 1 : 0), static_cast<size_t>(c.price));
    for (size_t i = 0; i < t.pieces.size(); ++i) EXPECT_NEAR(t.pieces[i], 0.3 * static_cast<double>(i + 1), kSlack);
    EXPECT_TRUE(Pieces().empty()) << "every piece is gone once it landed";
    if (!c.unit) {
      EXPECT_TRUE(t.units.empty()) << "a free purchase flies nothing and spawns nothing";
      continue;
    }
    ASSERT_EQ(t.units.size(), 1u);
    EXPECT_NEAR(t.units[0], c.at, kSlack);
    UnitsBehaviour::Units::Unit* unit = Units().front();
    EXPECT_EQ(unit->PlayerType, PlayerType::Player);
    EXPECT_EQ(unit->UnitType(), UnitType::Warrior);
    ASSERT_NE(unit->Lane(), nullptr);
    EXPECT_EQ(unit->Lane()->Tower(PlayerType::Player), tower) << "on the tower's own lane";
  }
}

TEST_F(BuyingTest, PiecesArcFromTheCharacterIntoTheTowerAndShakeIt) {
  SetUpPurchase(2);
  const Vec3 from = SpawnAt();
  const Vec3 to = LandAt();
  Buy();
  ASSERT_EQ(Pieces().size(), 1u);
  engine::GameObject* first = Pieces().front();
  EXPECT_LT(glm::distance(first->transform().Position(), from), 1e-4f) << "starts at the spawn point";
  EXPECT_EQ(first->transform().Parent(), nullptr);
  EXPECT_EQ(first->transform().Rotation(), engine::kQuatIdentity);

  RunFor(0.5);
  const Vec3 mid = first->transform().Position();
  const float lineY = glm::mix(from.y, to.y, glm::length(Vec3(mid.x - from.x, 0, mid.z - from.z)) /
                                                 glm::length(Vec3(to.x - from.x, 0, to.z - from.z)));
  EXPECT_GT(mid.y, lineY + 0.5f) << "it jumps: half way it is well above the straight line";
  EXPECT_FALSE(tower->IsPlayingEffect());

  // Land frame by frame: the tower shakes when the first piece arrives.
  const engine::Handle<engine::GameObject> firstHandle(first);
  Vec3 last = mid;
  while (firstHandle && Now() < 1.5) {
    last = first->transform().Position();
    Frames(1);
  }
  EXPECT_FALSE(firstHandle) << "gone after landing";
  EXPECT_LT(glm::distance(last, to), 0.2f) << "it came down at the collection point";
  EXPECT_TRUE(tower->IsPlayingEffect()) << "the arrival shakes the tower";
}

TEST_F(BuyingTest, APurchaseThatCannotBePaidChangesNothing) {
  SetUpPurchase(11);
  const size_t knocks = Knocks();
  Buy();
  EXPECT_EQ(Held(ResourceType::Iron), 10);
  EXPECT_EQ(character.processor->RunningCoroutineCount(), 0u);
  const Timeline t = Watch(Now(), 2.0);
  EXPECT_TRUE(Pieces().empty());
  EXPECT_TRUE(t.pieces.empty());
  EXPECT_TRUE(t.units.empty());
  EXPECT_EQ(Knocks(), knocks);
  EXPECT_FALSE(tower->IsPlayingEffect());
}

TEST_F(BuyingTest, TwoPurchasesRunSideBySide) {
  struct Case {
    const char* name;
    bool otherTower;
  };
  for (const Case c : {Case{"same tower", false}, Case{"another tower", true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetUpPurchase(2);
    BattleBehaviour::ShopTower* second =
        c.otherTower ? &MakeLane(Vec3(6.0f, 0.0f, 0.0f), {Priced(UnitType::Warrior, 2)}) : tower;
    Frames(1);
    const double clicked = Now();
    Buy();
    RunFor(0.1 - kFrame / 2);  // six frames
    character.processor->TryBuy(*second, UnitType::Warrior);
    EXPECT_EQ(Held(ResourceType::Iron), 6) << "both are charged at their click";
    EXPECT_EQ(character.processor->RunningCoroutineCount(), 2u);
    EXPECT_EQ(Pieces().size(), 2u) << "each first piece left with its click";

    const Timeline t = Watch(clicked, 2.0);
    // The second pieces interleave the same way: the first purchase's at 0.3, the other's at 0.4.
    ASSERT_EQ(t.pieces.size(), 2u);
    EXPECT_NEAR(t.pieces[0], 0.3, kSlack);
    EXPECT_NEAR(t.pieces[1], 0.4, kSlack);
    ASSERT_EQ(t.units.size(), 2u) << "each purchase its unit";
    EXPECT_NEAR(t.units[0], 1.3, kSlack);
    EXPECT_NEAR(t.units[1], 1.4, kSlack);
    std::map<const BattleBehaviour::ShopTower*, int> byTower;
    for (auto* unit : Units()) ++byTower[unit->Lane()->Tower(PlayerType::Player)];
    if (c.otherTower) {
      EXPECT_EQ(byTower[tower], 1);
      EXPECT_EQ(byTower[second], 1);
    } else {
      EXPECT_EQ(byTower[tower], 2);
    }
  }
}

TEST_F(BuyingTest, WalkingAwayMovesWhereLaterPiecesStartNotWhereTheyLand) {
  SetUpPurchase(3);
  const Vec3 before = SpawnAt();
  Buy();
  Walk(character, {6.0f, 0.0f, -4.0f});
  const Vec3 after = SpawnAt();
  ASSERT_GT(glm::distance(before, after), 5.0f);

  // The second piece leaves 0.3 s after the click, from where the spawn point is now.
  std::vector<engine::GameObject*> pieces = Pieces();
  while (pieces.size() < 2 && Now() < 1.0) {
    Frames(1);
    pieces = Pieces();
  }
  ASSERT_EQ(pieces.size(), 2u);
  engine::GameObject* newest = pieces.back();
  EXPECT_LT(glm::distance(newest->transform().Position(), after), 0.35f) << "one frame into its flight";

  Walk(character, {-6.0f, 0.0f, -8.0f});  // and on, while the pieces fly
  const engine::Handle<engine::GameObject> flying(newest);
  Vec3 last(0.0f);
  while (flying && Now() < 3.0) {
    last = newest->transform().Position();
    Frames(1);
  }
  EXPECT_LT(glm::distance(last, LandAt()), 0.2f) << "it still lands at the tower";
  RunFor(1.0);
  EXPECT_EQ(Units().size(), 1u);
}

TEST_F(BuyingTest, TakingTheCharacterAwayStopsTheSendingOnly) {
  struct Case {
    int price;
    size_t unitsAfter;  // the unit comes only if its last piece was already on its way
  };
  for (const Case c : {Case{3, 0u}, Case{1, 1u}}) {
    SCOPED_TRACE(testing::Message() << "price " << c.price);
    TearDown();
    SetUp();
    SetUpPurchase(c.price);
    const size_t knocks = Knocks();
    Buy();
    RunFor(0.35);  // the first two pieces of a longer purchase have left
    const size_t sent = Knocks() - knocks;
    const size_t flying = Pieces().size();
    EXPECT_EQ(flying, sent);
    character.object->SetActive(false);  // the game ended: the character goes
    RunFor(2.0);
    EXPECT_EQ(Knocks() - knocks, sent) << "no piece is sent after that";
    EXPECT_TRUE(Pieces().empty()) << "the pieces on their way landed";
    EXPECT_EQ(Units().size(), c.unitsAfter);
    EXPECT_EQ(Held(ResourceType::Iron), 10 - c.price) << "the price stays paid";
  }
}

}  // namespace
