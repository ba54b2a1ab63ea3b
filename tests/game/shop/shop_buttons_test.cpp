// The shop panel and its buttons: affordability at the price and its continuous checks, the
// press bounce (paid or not), the buy actions of the real panel, the slides from fixed ends,
// game end, and the level-start choice of buttons by the level's resource points.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "shop_fixture.h"

using namespace shoptest;

namespace {

// Label colours that ExpectAvailable compares exactly: white while the price can be paid, red
// while it cannot.
const engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Most tests call SetUpShop, then Open, and read the result back through ExpectAvailable or the
// panel's height. Tests that loop over cases call TearDown and SetUp for each one, so every case
// gets a fresh scene; pointers taken in an earlier case must not be used after that.
class PanelTest : public ShopTest {
 protected:
  /// The real panel, a lane, the character, and the game started on a level with every
  /// resource (so every button is offered).
  void SetUpShop() {
    // The panel has to exist before the game starts, because starting the level is what chooses
    // the buttons to offer.
    MakePanel();
    tower = &MakeLane();
    character = MakeCharacter({0.0f, 0.0f, -4.0f});
    StartWithEveryResource();
  }
  // Runs no frame, so whatever a test checks straight afterwards was done inside Show itself.
  void Open() { panel->Show(tower, character.processor); }

  struct Look {
    float imageAlpha;
    float rawAlpha;
    bool interactable;
    engine::Vec4 text;
  };
  static Look LookOf(const Shop::ShopButton& button) {
    return {button._imageToFade->Alpha(), button._rawImageToFade->Alpha(), button.GetButton()->Interactable(),
            button.Label()->Color()};
  }
  // The four signs must agree: a button with full images but a red label, for instance, fails.
  static void ExpectAvailable(const Shop::ShopButton& button, bool available) {
    const Look look = LookOf(button);
    EXPECT_FLOAT_EQ(look.imageAlpha, available ? 1.0f : 0.5f);
    EXPECT_FLOAT_EQ(look.rawAlpha, available ? 1.0f : 0.5f);
    EXPECT_EQ(look.interactable, available);
    EXPECT_EQ(look.text, available ? kWhite : kRed);
  }
  static float Scale(const Shop::ShopButton& button) { return button.transform().LocalScale().x; }

  BattleBehaviour::ShopTower* tower = nullptr;
  Character character;
};

TEST_F(PanelTest, AButtonIsAvailableFromExactlyThePrice) {
  // The price comes from the catalogue, so the cases follow it. It must exceed 1, or the "one
  // short" case would be the same as holding nothing.
  const int price = Record(UnitType::Warrior)->Price;
  ASSERT_GT(price, 1);
  struct Case {
    int held;
    bool available;
  };
  for (const Case c : {Case{0, false}, Case{price - 1, false}, Case{price, true}, Case{price + 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.held << " Iron for " << price);
    // The framework has already run SetUp once before the body, hence TearDown first, even for the
    // first case.
    TearDown();
    SetUp();
    SetUpShop();
    Fill(ResourceType::Iron, c.held);
    Open();
    ExpectAvailable(Button(UnitType::Warrior), c.available);
    ExpectAvailable(Button(UnitType::Archer), false);  // no Wood
  }
}

TEST_F(PanelTest, ChecksFollowTheBackpackAfterEveryPhysicsStepWhileShownOnly) {
  SetUpShop();
  Shop::ShopButton& warrior = Button(UnitType::Warrior);
  const int price = warrior.UnitInfo->Price;
  Open();
  ExpectAvailable(warrior, false);

  Fill(ResourceType::Iron, price);
  ExpectAvailable(warrior, false);  // not until the next check
  PhysicsStep();
  ExpectAvailable(warrior, true);
  // Leaves the price less one, the largest amount that still cannot pay.
  ASSERT_TRUE(backPack->TryRemoveResource(ResourceType::Iron, 1));
  PhysicsStep();
  ExpectAvailable(warrior, false);

  panel->Hide();
  EXPECT_EQ(warrior.RunningCoroutineCount(), 0u) << "leaving the zone stops every check";
  // Brings the amount back to exactly the price, so any check still running would light the button
  // within the five steps below.
  Fill(ResourceType::Iron, 1);
  for (int i = 0; i < 5; ++i) PhysicsStep();
  ExpectAvailable(warrior, false);

  Open();
  ExpectAvailable(warrior, true);  // a fresh check at once
  // One and not two: showing again does not pile a check on top of an old one.
  EXPECT_EQ(warrior.RunningCoroutineCount(), 1u);
}

TEST_F(PanelTest, BuyingTheLastAffordableUnitGreysItsButtonAtOnceAndBounces) {
  SetUpShop();
  Shop::ShopButton& warrior = Button(UnitType::Warrior);
  Fill(ResourceType::Iron, warrior.UnitInfo->Price);
  Open();
  PhysicsStep();
  ExpectAvailable(warrior, true);

  ASSERT_TRUE(warrior.GetButton()->Press());  // the click, through the authored binding
  EXPECT_EQ(Held(ResourceType::Iron), 0);
  // No frame has run since the press, so the grey look comes from a check made by the press and
  // not from the next physics step.
  ExpectAvailable(warrior, false);
  EXPECT_FLOAT_EQ(Scale(warrior), 0.8f);
  // The two waits add up to 0.35 s, just past the 0.3 s bounce; the first one catches it on its
  // way back.
  RunFor(0.15);
  EXPECT_GT(Scale(warrior), 0.8f);
  RunFor(0.2);
  EXPECT_FLOAT_EQ(Scale(warrior), 1.0f) << "bounced back within 0.3 s";
  EXPECT_FALSE(warrior.GetButton()->Press()) << "a greyed button takes no click";
}

TEST_F(PanelTest, APressThatCannotBePaidStillBounces) {
  SetUpShop();
  Shop::ShopButton& warrior = Button(UnitType::Warrior);
  const int price = warrior.UnitInfo->Price;
  Fill(ResourceType::Iron, price);
  Open();
  ExpectAvailable(warrior, true);
  // The amount drops between the last check and the click.
  ASSERT_TRUE(backPack->TryRemoveResource(ResourceType::Iron, 1));
  // No physics step has run since the Iron was removed, so the button is still interactable and
  // the click gets through with the price less one held.
  ASSERT_TRUE(warrior.GetButton()->Press());
  EXPECT_EQ(Held(ResourceType::Iron), price - 1) << "nothing paid";
  EXPECT_EQ(character.processor->RunningCoroutineCount(), 0u) << "nothing sent";
  EXPECT_FLOAT_EQ(Scale(warrior), 0.8f);
  ExpectAvailable(warrior, false);
  RunFor(0.35);
  EXPECT_FLOAT_EQ(Scale(warrior), 1.0f);
}

TEST_F(PanelTest, EachPressAddsACheckAndLeavingStopsThemAll) {
  SetUpShop();
  Shop::ShopButton& warrior = Button(UnitType::Warrior);
  // Enough for three units, so both purchases below can be paid and one price is left over.
  Fill(ResourceType::Iron, 3 * warrior.UnitInfo->Price);
  Open();
  panel->BuyWarrior();
  panel->BuyWarrior();
  // One check from Show and one from each of the two presses.
  EXPECT_EQ(warrior.RunningCoroutineCount(), 3u);
  EXPECT_EQ(Button(UnitType::Archer).RunningCoroutineCount(), 1u) << "only the pressed button";
  panel->Hide();
  for (UnitType type : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman})
    EXPECT_EQ(Button(type).RunningCoroutineCount(), 0u) << UnitsBehaviour::UnitTypeName(type);
}

TEST_F(PanelTest, EachButtonBuysItsOwnKindAtTheShownTower) {
  struct Case {
    UnitType kind;
    ResourceType paidIn;
  };
  for (const Case c : {Case{UnitType::Archer, ResourceType::Wood}, Case{UnitType::Warrior, ResourceType::Iron},
                       Case{UnitType::Spearman, ResourceType::Stone}}) {
    SCOPED_TRACE(UnitsBehaviour::UnitTypeName(c.kind));
    TearDown();
    SetUp();
    SetUpShop();
    // All three resources are held, so a charge to the wrong one would show in the amounts below.
    for (ResourceType type : {ResourceType::Iron, ResourceType::Stone, ResourceType::Wood}) Fill(type, 10);
    // The tower from SetUpShop stays in the scene, so a unit bought at the wrong tower would be
    // noticed.
    BattleBehaviour::ShopTower& other = MakeLane(Vec3(6.0f, 0.0f, 0.0f));
    panel->Show(&other, character.processor);
    Shop::ShopButton& button = Button(c.kind);
    ASSERT_TRUE(button.GetButton()->Press());
    for (ResourceType type : {ResourceType::Iron, ResourceType::Stone, ResourceType::Wood})
      EXPECT_EQ(Held(type), type == c.paidIn ? 10 - button.UnitInfo->Price : 10) << ResourceBehaviour::ResourceName(type);
    EXPECT_FLOAT_EQ(Scale(button), 0.8f);
    // The last piece leaves 0.3 s times (price - 1) after the click and flies for 1 s. At a price
    // of 2 the unit is due at 1.3 s and the wait is 1.6 s, one interval to spare.
    RunFor(0.3 * button.UnitInfo->Price + 1.0);
    const auto units = Units();
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->UnitType(), c.kind);
    EXPECT_EQ(units[0]->Lane()->Tower(PlayerType::Player), &other) << "at the tower of the shop shown last";
  }
}

TEST_F(PanelTest, SlidesStartFromAFixedEndOfThePath) {
  SetUpShop();
  const float shown = panel->StartYPos();
  const float hidden = panel->HiddenYPos();
  EXPECT_FLOAT_EQ(shown - hidden, 1000.0f);
  EXPECT_FLOAT_EQ(PanelY(), hidden) << "it starts hidden";

  // Up with an overshoot (out-back), resting at its height after half a second.
  PanelRect().SetAnchoredPosition({25.0f, -300.0f});
  Open();
  // Both coordinates are reset: x from 25 to 0, y from -300 to the hidden height.
  EXPECT_EQ(PanelRect().AnchoredPosition(), engine::Vec2(0.0f, hidden));
  float highest = PanelY();
  // This is game time since the start, not since Open, so it relies on the setup taking hardly
  // any. The height is sampled every frame because the peak lies between the two ends.
  while (Now() < 0.45) {
    Frames(1);
    highest = std::max(highest, PanelY());
  }
  EXPECT_GT(highest, shown + 10.0f) << "out-back goes past its end";
  RunFor(0.1);
  EXPECT_FLOAT_EQ(PanelY(), shown);

  // A second Show drops it to the bottom again.
  Open();
  EXPECT_FLOAT_EQ(PanelY(), hidden);
  RunFor(0.55);
  EXPECT_FLOAT_EQ(PanelY(), shown);

  // Down: in-back first lifts it, then it sinks to its hidden height.
  const double start = Now();
  panel->Hide();
  EXPECT_FLOAT_EQ(PanelY(), shown);
  highest = PanelY();
  // Covers only the lift at the beginning; with the 0.35 s below, the slide gets 0.55 s in all.
  while (Now() - start < 0.2) {
    Frames(1);
    highest = std::max(highest, PanelY());
  }
  EXPECT_GT(highest, shown + 10.0f) << "in-back backs up first";
  RunFor(0.35);
  EXPECT_FLOAT_EQ(PanelY(), hidden);

  // Hidden or not, Hide starts from the resting height.
  panel->Hide();
  // The panel was resting at its hidden height, so this is a jump up before the slide begins.
  EXPECT_FLOAT_EQ(PanelY(), shown);
}

TEST_F(PanelTest, GameEndSlidesAShownPanelAwayAndLeavesAHiddenOne) {
  struct Case {
    const char* name;
    bool open;
    bool closeFirst;
    bool slides;
  };
  for (const Case c : {Case{"never shown", false, false, false}, Case{"shown", true, false, true},
                       Case{"hidden again", true, true, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetUpShop();
    if (c.open) {
      Open();
      // Longer than the slide, so its tween is over and the count after Lose sees only what the
      // game's end started.
      RunFor(0.6);
    }
    if (c.closeFirst) {
      panel->Hide();
      RunFor(0.6);
    }
    const float before = PanelY();
    hub->Lose();
    EXPECT_EQ(engine::Tween::CountOf(PanelRect()), c.slides ? 1 : 0);
    if (c.slides) EXPECT_FLOAT_EQ(PanelY(), panel->StartYPos()) << "from its resting height";
    else EXPECT_FLOAT_EQ(PanelY(), before);
    EXPECT_EQ(Button(UnitType::Warrior).RunningCoroutineCount(), 0u);
    RunFor(0.6);
    EXPECT_FLOAT_EQ(PanelY(), panel->HiddenYPos());
  }
}

TEST_F(PanelTest, LevelStartOffersOnlyUnitsPaidInTheLevelsResources) {
  using R = ResourceType;
  struct Case {
    const char* name;
    std::vector<std::vector<R>> tiles;
    bool archer, warrior, spearman;
  };
  // Each inner list is one tile with its points in hierarchy order. In the last row Stone comes
  // before Wood, so the Spearman is offered and the Archer is not.
  const Case cases[] = {
      {"every resource", {{R::Wood}, {}, {R::Iron}, {R::Stone}}, true, true, true},
      {"no Wood", {{R::Iron}, {R::Stone}, {R::Iron}}, false, true, true},
      {"Wood only", {{R::Wood}, {R::Wood}}, true, false, false},
      {"no resource points", {{}, {}, {}}, false, false, false},
      {"a tile counts by its first point", {{R::Stone, R::Wood}}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // SetUpShop is not used here, since it would start a level that has every resource.
    MakePanel();
    MakeLevel(c.tiles);
    Frames(1);
    hub->StartLevel();
    // ActiveSelf reads the button's own switch, whatever the state of its parents.
    EXPECT_EQ(Button(UnitType::Archer).gameObject().ActiveSelf(), c.archer);
    EXPECT_EQ(Button(UnitType::Warrior).gameObject().ActiveSelf(), c.warrior);
    EXPECT_EQ(Button(UnitType::Spearman).gameObject().ActiveSelf(), c.spearman);
  }
}

TEST_F(PanelTest, EachLevelChoosesAgainAndAnUnofferedButtonIsCheckedOnlyOnce) {
  MakePanel();
  MakeLevel({{ResourceType::Iron}});
  Frames(1);
  hub->StartLevel();
  EXPECT_FALSE(Button(UnitType::Archer).gameObject().ActiveSelf());
  hub->Lose();

  // The first level's objects are still in the scene; only the loader's GameLevel changes. The
  // Warrior going away below shows that the choice reads that level alone.
  MakeLevel({{ResourceType::Wood}});
  hub->StartLevel();
  EXPECT_TRUE(Button(UnitType::Archer).gameObject().ActiveSelf());
  EXPECT_FALSE(Button(UnitType::Warrior).gameObject().ActiveSelf());

  // An inactive button shows its state but runs no checks.
  Shop::ShopButton& warrior = Button(UnitType::Warrior);
  Fill(ResourceType::Iron, warrior.UnitInfo->Price);
  Character c = MakeCharacter({0.0f, 0.0f, -4.0f});
  panel->Show(&MakeLane(), c.processor);
  // The full price is held, so being interactable proves that the single check did run on the
  // inactive button.
  EXPECT_TRUE(LookOf(warrior).interactable);
  EXPECT_EQ(warrior.RunningCoroutineCount(), 0u);
  EXPECT_EQ(Button(UnitType::Archer).RunningCoroutineCount(), 1u);
}

}  // namespace
