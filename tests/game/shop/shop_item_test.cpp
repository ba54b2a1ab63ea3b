// Shop zones on the real tower tile: the character (known by its buying processor) opens the
// panel for the zone's tower, raises the camera, recedes the fog and lights the tower's outline;
// everything else passing through opens nothing; the fog moves only from a resting value.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/prefab.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/view/outline.h"
#include "shop_fixture.h"

using namespace shoptest;

namespace {

/// Notes what enters the zone it sits beside, so a test knows the intruder really passed.
class TriggerLog final : public engine::Component, public engine::ContactReceiver {
 public:
  // Entries and exits are kept as handles, not raw pointers, because an object may be gone by the
  // time a test looks: the collected piece is destroyed while its entry is still in the list.
  void OnTriggerEnter(engine::Collider& other) override { entered.emplace_back(&other.gameObject()); }
  void OnTriggerExit(engine::Collider& other) override { left.emplace_back(&other.gameObject()); }
  std::vector<engine::Handle<engine::GameObject>> entered;
  std::vector<engine::Handle<engine::GameObject>> left;
};

/// A tower tile of the game as built for a level, and what its zone found.
struct TowerTile {
  // The pointers stay null when the prefab lacks the part, so a test that relies on one checks it
  // first or fails on use.
  engine::GameObject* tile = nullptr;
  BattleBehaviour::ShopTower* tower = nullptr;
  Shop::ShopItem* zone = nullptr;
  engine::Outline* outline = nullptr;
  Vec3 zoneAt{0.0f};  // the middle of the zone's floor
};

class ZoneTest : public ShopTest {
 protected:
  // The base fixture comes first, since the panel and the character are built in the world it sets
  // up. The character starts at kAway, so a tile built at the origin finds its zone empty.
  void SetUp() override {
    ShopTest::SetUp();
    MakePanel();
    character = MakeCharacter(kAway);
  }

  // Builds the tile from the game's own prefab and looks its parts up in the children. The zone's
  // middle is worked out here, not read from the zone: a tile at x 1.2 gives (1.2, 0, -2).
  // TheZoneBelongsToItsTowerAndItsOutline checks that the -2 matches the prefab.
  TowerTile MakeTowerTile(Vec3 at) {
    TowerTile t;
    t.tile = &engine::Instantiate(content::TowerTilePrefab(), at, engine::kQuatIdentity);
    t.tower = t.tile->GetComponentInChildren<BattleBehaviour::ShopTower>();
    t.zone = t.tile->GetComponentInChildren<Shop::ShopItem>();
    // The outline is looked up on the object that `_tower` refers to, not on the ShopTower's own
    // object.
    if (t.tower != nullptr) t.outline = t.tower->_tower->GetComponent<engine::Outline>();
    t.zoneAt = at + Vec3(0.0f, 0.0f, -2.0f);
    return t;
  }

  // Checks the cameras and the outline but not the panel, because the panel may still be sliding
  // away when this is called. Tests that care about the panel check it themselves.
  void ExpectOutside(const TowerTile& t) {
    EXPECT_EQ(character.standart->Priority(), 1);
    EXPECT_EQ(character.hight->Priority(), 0);
    EXPECT_FALSE(t.outline->Enabled());
  }
  // The panel must name this very tower and the character's own processor. With two tiles side by
  // side this tells which zone the shop was last opened for.
  void ExpectInside(const TowerTile& t) {
    EXPECT_EQ(panel->CurrentTower(), t.tower);
    EXPECT_EQ(panel->CurrentProcessor(), character.processor);
    EXPECT_EQ(character.standart->Priority(), 0);
    EXPECT_EQ(character.hight->Priority(), 1);
    EXPECT_TRUE(t.outline->Enabled());
  }
  // True only while a tween is running on the panel's rectangle, so it shows movement and not
  // whether the panel is up or down.
  bool PanelSliding() { return engine::Tween::CountOf(PanelRect()) > 0; }

  // Eight units from the middle of the zone of a tile at the origin, which lies at z -2, so a walk
  // here is a clear exit.
  static constexpr Vec3 kAway{0.0f, 0.0f, -10.0f};
  Character character;
};

TEST_F(ZoneTest, TheZoneBelongsToItsTowerAndItsOutline) {
  TowerTile t = MakeTowerTile(Vec3(0.0f));
  ASSERT_NE(t.zone, nullptr);
  ASSERT_NE(t.tower, nullptr);
  EXPECT_EQ(t.zone->Tower(), t.tower) << "the nearest tower above the zone";
  ASSERT_NE(t.outline, nullptr);
  // Exactly one highlight: a second one would light something besides the tower.
  ASSERT_EQ(t.zone->Highlights().size(), 1u);
  EXPECT_EQ(t.zone->Highlights()[0].Get(), t.outline);
  EXPECT_FALSE(t.outline->Enabled()) << "off until the character comes";
  EXPECT_NEAR(t.zone->transform().Position().z, -2.0f, 1e-5f) << "on the tile in front of the tower";
}

TEST_F(ZoneTest, WalkingInOpensTheShopAndWalkingOutClosesIt) {
  TowerTile t = MakeTowerTile(Vec3(0.0f));
  // One frame passes with the character away, so the state read next is what a fresh tile settles
  // into, not just what the prefab was built with.
  Frames(1);
  ExpectOutside(t);
  EXPECT_EQ(panel->CurrentTower(), nullptr);

  Walk(character, t.zoneAt);
  ExpectInside(t);
  EXPECT_TRUE(PanelSliding()) << "the panel slides up";
  // The time is taken after the walk, so the waits below count from the crossing and not from the
  // start of the test.
  const double entered = Now();
  RunFor(1.0);
  // Between the resting values 45 and 85, with room on both sides, so the check holds for a range
  // of easing curves but fails if the fog jumps or stands still.
  EXPECT_GT(Fog(), 50.0f);
  EXPECT_LT(Fog(), 84.0f) << "the fog recedes over two seconds";
  // Runs up to 2.05 s after the entry however much time has already gone by: after 1.0 s about
  // 1.05 s remain. The extra 0.05 s lets the two-second tween land exactly on its end value.
  RunFor(entered + 2.05 - Now());
  EXPECT_FLOAT_EQ(Fog(), 85.0f);
  EXPECT_FLOAT_EQ(PanelY(), panel->StartYPos());

  Walk(character, kAway);
  ExpectOutside(t);
  EXPECT_TRUE(PanelSliding()) << "the panel slides away";
  RunFor(2.05);
  EXPECT_FLOAT_EQ(Fog(), 45.0f);
  EXPECT_FLOAT_EQ(PanelY(), panel->HiddenYPos());
}

TEST_F(ZoneTest, TakingTheCharacterAwayInsideAZoneClosesTheShop) {
  TowerTile t = MakeTowerTile(Vec3(0.0f));
  Walk(character, t.zoneAt);
  ExpectInside(t);
  // Leaves the opening slide time to end, so the slide seen at the end of the test is the one that
  // takes the panel away.
  RunFor(0.6);
  // No step out of the zone happens here, and no frame is run before the check: switching the
  // object off must itself count as leaving.
  character.object->SetActive(false);  // what game end does to the character
  ExpectOutside(t);
  EXPECT_TRUE(PanelSliding());
}

TEST_F(ZoneTest, OnlyTheCharactersBuyingProcessorOpensAShop) {
  enum class Intruder { Unit, FallingPiece, CharacterWithoutProcessor };
  struct Case {
    const char* name;
    Intruder intruder;
  };
  for (const Case c : {Case{"a unit", Intruder::Unit}, Case{"a falling piece", Intruder::FallingPiece},
                       Case{"a capsule without a buying processor", Intruder::CharacterWithoutProcessor}}) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls these once per test, so the loop calls them by hand to give each case a new
    // world. Anything built in the previous round, such as its tile or log, must not be used after
    // this.
    TearDown();
    SetUp();
    TowerTile t = MakeTowerTile(Vec3(0.0f));
    // Put on the zone's own object so that it hears the same trigger contacts as the zone does.
    auto& log = t.zone->gameObject().AddComponent<TriggerLog>();
    switch (c.intruder) {
      case Intruder::Unit: {
        // A tower whose units appear right inside the zone.
        auto& spawning = MakeLane(t.zoneAt - Vec3(0.0f, 0.0f, 1.6f));
        ASSERT_NE(spawning.SpawnUnit(UnitType::Warrior), nullptr);
        break;
      }
      case Intruder::FallingPiece: {
        engine::GameObject& piece = Make("Piece");
        // Dropped from 4 above the floor so that it falls through the zone. At 9.81 m/s² that
        // takes about 0.9 s, well within the 1.5 s run below.
        piece.transform().SetPosition(t.zoneAt + Vec3(0.0f, 4.0f, 0.0f));
        piece.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
        piece.AddComponent<engine::Rigidbody>();
        break;
      }
      case Intruder::CharacterWithoutProcessor: {
        engine::GameObject& other = Make("Other");
        auto& motor = other.AddComponent<engine::CharacterMotor>();
        motor.SetCapsuleDimensions(0.4f, 1.8f, 0.9f);
        // This capsule shares the character's high camera. If the zone took a camera changer alone
        // as enough, that camera's priority would rise and ExpectOutside would catch it.
        other.AddComponent<Shop::CameraChanger>()._hight = character.hight;
        motor.SetPosition(t.zoneAt, true);
        break;
      }
    }
    RunFor(1.5);
    // Without this the checks below would also pass for an intruder that missed the zone
    // altogether.
    ASSERT_FALSE(log.entered.empty()) << "it did pass through the zone";
    EXPECT_EQ(panel->CurrentTower(), nullptr);
    EXPECT_FALSE(PanelSliding());
    EXPECT_FLOAT_EQ(PanelY(), panel->HiddenYPos());
    ExpectOutside(t);
    EXPECT_FLOAT_EQ(Fog(), 45.0f);
  }
}

TEST_F(ZoneTest, WhatLeavesTheZoneBesideTheCharacterClosesNothing) {
  // The character shops; a unit leaves the zone beside it, a piece is collected in it.
  enum class Intruder { Unit, FallingPiece };
  struct Case {
    const char* name;
    Intruder intruder;
  };
  for (const Case c : {Case{"a unit", Intruder::Unit}, Case{"a piece collected inside it", Intruder::FallingPiece}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    TowerTile t = MakeTowerTile(Vec3(0.0f));
    auto& log = t.zone->gameObject().AddComponent<TriggerLog>();
    // At x -0.5 the capsule of radius 0.4 covers -0.9 to -0.1, which leaves the other half of the
    // zone free for the intruder at +0.5.
    Walk(character, t.zoneAt + Vec3(-0.5f, 0.0f, 0.0f));
    ExpectInside(t);
    engine::Handle<engine::GameObject> intruder;
    if (c.intruder == Intruder::Unit) {
      auto& spawning = MakeLane(t.zoneAt + Vec3(0.5f, 0.0f, -1.6f));
      UnitsBehaviour::Units::Unit* unit = spawning.SpawnUnit(UnitType::Warrior);
      ASSERT_NE(unit, nullptr);
      intruder = &unit->gameObject();
    } else {
      engine::GameObject& piece = Make("Piece");
      piece.transform().SetPosition(t.zoneAt + Vec3(0.5f, 1.0f, 0.5f));
      piece.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
      piece.AddComponent<engine::Rigidbody>();
      intruder = &piece;
    }
    RunFor(0.5);
    // The character is in the log as well, so a list that is merely not empty would prove nothing;
    // the intruder itself is searched for.
    ASSERT_TRUE(std::any_of(log.entered.begin(), log.entered.end(), [&](const auto& h) { return h == intruder; }));
    if (c.intruder == Intruder::Unit) {
      // The tile's wall keeps a walking unit in; it is carried out, as a push would.
      intruder->transform().SetPosition(t.zoneAt + Vec3(0.5f, 0.0f, -2.5f));
    } else {
      // Destroying an object inside the zone must also be reported as an exit, which the check on
      // `left` below relies on.
      engine::Destroy(*intruder);  // collected, as the character's pieces are
    }
    RunFor(1.0);
    ASSERT_FALSE(log.left.empty()) << "it did leave the zone";
    // The exit of something else must leave the character's shop as it was: same tower, same
    // processor, high camera, outline lit.
    ExpectInside(t);
    EXPECT_FLOAT_EQ(PanelY(), panel->StartYPos()) << "the panel stays up";
  }
}

TEST_F(ZoneTest, InAndOutWithinTwoSecondsLeavesTheFogFarUntilTheNextExit) {
  TowerTile t = MakeTowerTile(Vec3(0.0f));
  Walk(character, t.zoneAt);
  // Leaves the fog partway between 45 and 85, so the exit that follows finds it at neither resting
  // value and starts no tween back.
  RunFor(0.5);
  Walk(character, kAway);
  ExpectOutside(t);  // the camera comes back at once
  // With the 0.5 s before it this makes 2.5 s since the entry, enough for the two-second tween to
  // finish.
  RunFor(2.0);
  EXPECT_FLOAT_EQ(Fog(), 85.0f) << "the tween under way ran to its end";

  Walk(character, t.zoneAt);
  ExpectInside(t);
  RunFor(2.1);
  EXPECT_FLOAT_EQ(Fog(), 85.0f) << "an entry finds it already far";

  Walk(character, kAway);
  RunFor(2.1);
  EXPECT_FLOAT_EQ(Fog(), 45.0f) << "the exit after it brings it back";
}

TEST_F(ZoneTest, ASecondZoneWithoutLeavingTheFirst) {
  struct Case {
    const char* name;
    float leaveTo;       // x of the character's feet after leaving one zone
    bool firstStillLit;  // the first tower's outline after that
  };
  // Zones 1.8 wide, the second 1.2 along x: the character (radius 0.4) at 0.6 stands in both.
  for (const Case c : {Case{"leave the first", 1.6f, false}, Case{"leave the second", -0.5f, true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    TowerTile first = MakeTowerTile(Vec3(0.0f));
    TowerTile second = MakeTowerTile(Vec3(1.2f, 0.0f, 0.0f));
    Walk(character, first.zoneAt + Vec3(-0.5f, 0.0f, 0.0f));
    ExpectInside(first);
    EXPECT_FALSE(second.outline->Enabled());
    RunFor(0.6);

    // At x 0.6 the capsule covers 0.2 to 1.0, which overlaps the first zone (up to 0.9) and the
    // second (from 0.3).
    Walk(character, first.zoneAt + Vec3(0.6f, 0.0f, 0.0f));
    // The panel follows the zone entered last, while the first outline stays lit because its zone
    // was not left.
    ExpectInside(second);
    EXPECT_TRUE(first.outline->Enabled());
    EXPECT_TRUE(PanelSliding());
    EXPECT_LT(PanelY(), panel->StartYPos() - 500.0f) << "it slides up again from the bottom for the second tower";

    // At 1.6 the capsule covers 1.2 to 2.0, past the first zone's edge at 0.9 but inside the
    // second, which ends at 2.1. At -0.5 it covers -0.9 to -0.1, short of the second zone's start
    // at 0.3.
    Walk(character, first.zoneAt + Vec3(c.leaveTo, 0.0f, 0.0f));
    EXPECT_EQ(character.standart->Priority(), 1) << "either exit restores the standard camera";
    EXPECT_EQ(character.hight->Priority(), 0);
    EXPECT_EQ(first.outline->Enabled(), c.firstStillLit);
    EXPECT_EQ(second.outline->Enabled(), !c.firstStillLit);
    RunFor(0.6);
    EXPECT_FLOAT_EQ(PanelY(), panel->HiddenYPos()) << "either exit hides the panel";
  }
}

TEST_F(ZoneTest, TheFogMovesOnlyFromARestingValue) {
  struct Case {
    float fog;
    bool entering;  // the crossing that finds it: an entry (resting near 45) or an exit (near 85)
    float after;    // 2.1 s later
  };
  // A value within 0.05 of the resting one counts as resting: 45.05 and 44.95 still move to 85 on
  // entry, while 45.06 and 44.9 stay put. Fog already at the far value on entry, or at the near
  // value on exit, does not move either.
  const Case cases[] = {
      {45.0f, true, 85.0f},  {45.05f, true, 85.0f}, {44.95f, true, 85.0f}, {45.06f, true, 45.06f},
      {44.9f, true, 44.9f},  {60.0f, true, 60.0f},  {300.0f, true, 300.0f}, {85.0f, true, 85.0f},
      {85.0f, false, 45.0f}, {85.05f, false, 45.0f}, {84.95f, false, 45.0f}, {84.9f, false, 84.9f},
      {60.0f, false, 60.0f}, {45.0f, false, 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fog " << c.fog << (c.entering ? " on entry" : " on exit"));
    TearDown();
    SetUp();
    TowerTile t = MakeTowerTile(Vec3(0.0f));
    // An exit needs an entry first. The wait lets that entry's tween finish, as one still running
    // would overwrite the fog value set next.
    if (!c.entering) {
      Walk(character, t.zoneAt);
      RunFor(2.1);
    }
    engine::RenderSettings::Get().SetFogEndDistance(c.fog);
    Walk(character, c.entering ? t.zoneAt : kAway);
    RunFor(2.1);
    EXPECT_FLOAT_EQ(Fog(), c.after);
  }
}

}  // namespace
