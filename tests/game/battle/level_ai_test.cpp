// The enemy AI: income on timers, buying the first affordable catalogue entry at a random enemy
// tower once per physics step, idling without towers, stopping at game end; and the level
// templates that carry it.

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "content/level_templates.h"
#include "game/battle/level_ai.h"
#include "game/level/level.h"
#include "game/level/level_file.h"
#include "game/level/tile.h"

using namespace battletest;
using AI::LevelAI;
using ResourceBehaviour::ResourceType;
using UnitsBehaviour::UnitInfo;
using UnitsBehaviour::Units::Unit;

namespace {

// Drives the enemy's buying AI on two hand-built levels and checks its income, its choice of unit
// and tower, and when it stops. MakeLevels builds both levels asleep, sets prices, intervals and
// stock, wakes them and joins the towers by lanes. Nothing is earned or bought until
// hub->StartLevel(), and hub->Restart() ends the game again. Purchases are read back from the
// lanes through Bought(), and what is left to spend through the AI's Stock. The last test takes
// its AI from a parsed level file instead.
class LevelAITest : public BattleTest {
 protected:
  /// A record of `type` (its templates and fighting values) at another price.
  static std::shared_ptr<const UnitInfo> Priced(UnitType type, ResourceType paidIn, int price) {
    // Works on a copy, and gives it a resource of its own below, so the catalogue's shared record
    // keeps its price and kind for the other tests.
    auto info = std::make_shared<UnitInfo>(*Record(type));
    auto resource = std::make_shared<ResourceBehaviour::ResourceInfo>();
    resource->ResourceType = paidIn;
    info->ResourceInfo = resource;
    info->Price = price;
    return info;
  }

  /// The game level carrying the AI (configured by `configure` before it wakes), and the enemy
  /// level with `towers` towers of `side` on its tiles, each joined by a lane to a player tower.
  LevelAI& MakeLevels(int towers, std::vector<std::shared_ptr<const UnitInfo>> catalogue,
                      const std::function<void(LevelAI&)>& configure, PlayerType side = PlayerType::Enemy) {
    engine::GameObject& enemyObject = Make("EnemyLevel");
    enemyObject.SetActive(false);
    enemyLevel = &enemyObject.AddComponent<LevelControl::Level>();
    for (int i = 0; i < towers; ++i) {
      const float x = 8.0f * static_cast<float>(i);
      engine::GameObject& tile = Make("Tile", &enemyObject.transform());
      tile.transform().SetPosition({x, 0.0f, 30.0f});
      tile.AddComponent<Tile>();
      auto& tower = MakeTower(side, {x, 0.0f, 30.0f}, -1.0f, 60, &tile.transform());
      tower._unitInfos = catalogue;
      enemyTowers.push_back(&tower);
    }
    engine::GameObject& gameObject = Make("GameLevel");
    gameObject.SetActive(false);
    gameObject.AddComponent<LevelControl::Level>();
    LevelAI& ai = gameObject.AddComponent<LevelAI>();
    // Moved only here, after each tower has taken its copy; moving it earlier would leave the
    // towers with an empty list.
    ai._unitInfos = std::move(catalogue);
    configure(ai);
    // The enemy level wakes first, so it is already active when the AI wakes and looks for its
    // target.
    enemyObject.SetActive(true);
    gameObject.SetActive(true);
    if (side == PlayerType::Enemy)
      for (auto* tower : enemyTowers) {
        // Taking off the tower's own 0.9 of height and its 30 of depth gives the ground point
        // opposite: the second tower at (8, 0.9, 30) gets its partner at (8, 0, 0). MakeTower adds
        // the 0.9 again.
        auto& mine = MakeTower(PlayerType::Player, tower->transform().Position() - Vec3(0.0f, 0.9f, 30.0f), 1.0f);
        spawner->AddBridge(mine, *tower);
      }
    Frames(1);
    return ai;
  }

  // Each number is the seconds between two single units of that kind; zero switches the kind off.
  static void Income(LevelAI& ai, float iron, float wood, float stone) {
    ai.TimeToAddResource = {{ResourceType::Iron, iron}, {ResourceType::Wood, wood}, {ResourceType::Stone, stone}};
  }
  static void Stock(LevelAI& ai, int iron, int wood, int stone) {
    ai.Resources = {{ResourceType::Iron, iron}, {ResourceType::Wood, wood}, {ResourceType::Stone, stone}};
  }

  /// Every unit the enemy towers have on their lanes, in the order of the towers.
  std::vector<Unit*> Bought() {
    // A killed unit leaves its lane at once, so this lists the purchases still alive, not all that
    // were ever made.
    std::vector<Unit*> out;
    for (const auto& lane : spawner->Lanes())
      for (auto* tower : enemyTowers)
        for (Unit* u : lane->UnitsOf(*tower)) out.push_back(u);
    return out;
  }
  size_t BoughtCount() { return Bought().size(); }

  LevelControl::Level* enemyLevel = nullptr;
  std::vector<BattleBehaviour::ShopTower*> enemyTowers;
};

TEST_F(LevelAITest, ThreeWoodAtOneSecondIntervalsBuyTheFirstUnitRightAfterTheThirdTick) {
  LevelAI& ai = MakeLevels(2, {Priced(UnitType::Archer, ResourceType::Wood, 3)}, [](LevelAI& a) {
    Income(a, 1.0f, 1.0f, 1.0f);
    Stock(a, 0, 0, 0);
  });
  EXPECT_EQ(ai.TargetLevel(), enemyLevel) << "the other level";
  const double start = Now();
  hub->StartLevel();
  EXPECT_EQ(ai.ShopTowers().size(), 2u);
  double thirdTick = -1.0, bought = -1.0;
  int woodThen = -1;
  while (Now() < start + 5.0 && bought < 0.0) {
    const int wood = ai.Stock(ResourceType::Wood);
    Frames(1);
    // Needs a frame that ends with 3 wood still in stock. If the purchase fell into the same frame
    // as the tick, the stock would go from 2 to 0, thirdTick would stay at -1 and the assertion
    // after the loop would fail.
    if (wood == 2 && ai.Stock(ResourceType::Wood) == 3) thirdTick = Now();
    if (BoughtCount() > 0) {
      bought = Now();
      woodThen = ai.Stock(ResourceType::Wood);
    }
  }
  ASSERT_GT(thirdTick, 0.0);
  ASSERT_GT(bought, 0.0);
  EXPECT_NEAR(thirdTick - start, 3.0, 1.5 / 60.0);
  EXPECT_GT(bought, thirdTick - 1e-9);
  // Two frames are allowed because a frame does not have to run a physics step, and buying waits
  // for one.
  EXPECT_LE(bought - thirdTick, 2.0 / 60.0 + 1e-9) << "bought in the first physics step after the tick";
  EXPECT_EQ(woodThen, 0);
  EXPECT_EQ(ai.Stock(ResourceType::Iron), 3) << "the other kinds tick on beside it";
  ASSERT_EQ(BoughtCount(), 1u);
  EXPECT_EQ(Bought()[0]->PlayerType, PlayerType::Enemy);
  EXPECT_EQ(Bought()[0]->gameObject().Name(), "Archer Enemy");
}

TEST_F(LevelAITest, AnIntervalOfZeroGivesNoIncomeOfThatKind) {
  // At a price of 1000 nothing can be bought, so the stock shows the income alone. Stopping at 3.5
  // seconds, midway between two ticks, keeps a frame more or less from changing the count of 3.
  LevelAI& ai = MakeLevels(1, {Priced(UnitType::Archer, ResourceType::Wood, 1000)}, [](LevelAI& a) {
    Income(a, 1.0f, 1.0f, 0.0f);
    Stock(a, 0, 0, 4);
  });
  hub->StartLevel();
  RunFor(3.5);
  EXPECT_EQ(ai.Stock(ResourceType::Stone), 4);
  EXPECT_EQ(ai.Stock(ResourceType::Iron), 3);
  EXPECT_EQ(ai.Stock(ResourceType::Wood), 3);
  EXPECT_EQ(BoughtCount(), 0u);
}

TEST_F(LevelAITest, TheFirstAffordableEntryIsBoughtOnePerPhysicsStep) {
  LevelAI& ai = MakeLevels(1,
                           {Priced(UnitType::Warrior, ResourceType::Iron, 5), Priced(UnitType::Spearman, ResourceType::Stone, 2)},
                           [](LevelAI& a) {
                             Income(a, 0.0f, 0.0f, 0.0f);
                             // Iron pays for one Warrior (5 - 5 = 0) and stone for five Spearmen
                             // (11 - 5 * 2 = 1). Without income the last stone stays unspent.
                             Stock(a, 5, 0, 11);
                           });
  hub->StartLevel();
  std::vector<int64_t> steps;
  auto& physics = engine::PhysicsWorld::Get();
  for (int frame = 0; frame < 60; ++frame) {
    const size_t before = BoughtCount();
    Frames(1);
    // Units that appear in the same frame are given the same step number, which the strict
    // comparison below would reject.
    for (size_t i = before; i < BoughtCount(); ++i) steps.push_back(physics.StepCount());
  }
  std::vector<UnitType> kinds;
  for (Unit* u : Bought()) kinds.push_back(u->UnitType());
  // Both were affordable at first: the catalogue's first entry goes ahead; then the second, as
  // long as the stone lasts.
  EXPECT_EQ(kinds, (std::vector<UnitType>{UnitType::Warrior, UnitType::Spearman, UnitType::Spearman,
                                          UnitType::Spearman, UnitType::Spearman, UnitType::Spearman}));
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]) << "one purchase per physics step";
  EXPECT_EQ(ai.Stock(ResourceType::Iron), 0);
  EXPECT_EQ(ai.Stock(ResourceType::Stone), 1);
}

TEST_F(LevelAITest, EachPurchaseGoesToARandomEnemyTower) {
  MakeLevels(2, {Priced(UnitType::Archer, ResourceType::Wood, 1)}, [](LevelAI& a) {
    // One wood every 0.05 seconds at a price of 1 makes about 40 purchases in two seconds; the
    // test asks for only 30, as waits end on whole frames.
    Income(a, 0.0f, 0.05f, 0.0f);
    Stock(a, 0, 0, 0);
  });
  hub->StartLevel();
  RunFor(2.0);
  size_t first = 0, second = 0;
  for (const auto& lane : spawner->Lanes()) {
    first += lane->UnitsOf(*enemyTowers[0]).size();
    second += lane->UnitsOf(*enemyTowers[1]).size();
  }
  EXPECT_GE(first + second, 30u);
  // With 40 purchases each tower needs at least 8, where an even draw gives about 20, so chance
  // alone hardly ever fails this.
  EXPECT_GE(first, (first + second) / 5);
  EXPECT_GE(second, (first + second) / 5);
}

TEST_F(LevelAITest, WithoutEnemyTowersTheAIStaysIdle) {
  LevelAI& ai = MakeLevels(2, {Priced(UnitType::Archer, ResourceType::Wood, 1)}, [](LevelAI& a) {
    Income(a, 1.0f, 1.0f, 1.0f);
    // Five wood would pay for five Archers, so an unchanged 5 shows that no buying runs, and iron
    // still at 0 that no income does.
    Stock(a, 0, 5, 0);
  }, PlayerType::Player);
  hub->StartLevel();
  EXPECT_TRUE(ai.ShopTowers().empty());
  EXPECT_EQ(ai.RunningCoroutineCount(), 0u);
  RunFor(2.5);
  EXPECT_EQ(ai.Stock(ResourceType::Wood), 5);
  EXPECT_EQ(ai.Stock(ResourceType::Iron), 0);
}

TEST_F(LevelAITest, GameEndStopsIncomeAndBuyingAndKeepsTheStock) {
  LevelAI& ai = MakeLevels(1, {Priced(UnitType::Archer, ResourceType::Wood, 3)}, [](LevelAI& a) {
    Income(a, 1.0f, 1.0f, 1.0f);
    Stock(a, 0, 0, 0);
  });
  hub->StartLevel();
  // Two ticks have passed, leaving wood one short of the price of 3. Any further tick after the
  // game end would show in the stock or as a purchase.
  RunFor(2.5);
  ASSERT_EQ(ai.Stock(ResourceType::Iron), 2);
  hub->Restart();  // game end
  EXPECT_EQ(ai.RunningCoroutineCount(), 0u);
  RunFor(3.0);
  EXPECT_EQ(ai.Stock(ResourceType::Iron), 2);
  EXPECT_EQ(ai.Stock(ResourceType::Wood), 2);
  EXPECT_EQ(BoughtCount(), 0u);
}

TEST_F(LevelAITest, ALevelTemplateCarriesTheAIWithItsFilesIncomeAndStock) {
  auto file = LevelControl::ParseLevel("test.txt",
                                       "income: Wood 1.5, Iron 2, Stone 0\n"
                                       "stock: Stone 1, Wood 2\n"
                                       "map:\nT.\n..\n");
  ASSERT_TRUE(file.Ok()) << file.ErrorMessage();
  engine::GameObject& level = engine::Instantiate(content::LevelPrefab(file.Value()), Vec3(0.0f), engine::kQuatIdentity);
  auto* ai = level.GetComponent<LevelAI>();
  ASSERT_NE(ai, nullptr);
  using Interval = std::pair<ResourceType, float>;
  using Amount = std::pair<ResourceType, int32_t>;
  // The entries keep the order of the file, and a kind with interval 0 stays in the list.
  EXPECT_EQ(ai->TimeToAddResource,
            (std::vector<Interval>{{ResourceType::Wood, 1.5f}, {ResourceType::Iron, 2.0f}, {ResourceType::Stone, 0.0f}}));
  EXPECT_EQ(ai->Resources, (std::vector<Amount>{{ResourceType::Stone, 1}, {ResourceType::Wood, 2}}));
  EXPECT_EQ(ai->Stock(ResourceType::Iron), 0) << "a kind the stock does not list counts as none";
  EXPECT_NE(level.GetComponent<LevelControl::Level>(), nullptr);
}

}  // namespace
