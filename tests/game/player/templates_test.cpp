// The authored templates of this subsystem: resource points keep the rules their component
// relies on, and the game's character, standing on the next tile and facing a point, mines it
// in the rhythm of its own chop clip.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "content/level_templates.h"
#include "content/player_character.h"
#include "content/resource_templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/view/mesh_renderer.h"
#include "game/level/level_file.h"
#include "game/player/mining_piece.h"
#include "game/player/resource_point.h"
#include "player_fixture.h"

namespace playertest {
namespace {

using ResourceBehaviour::MiningPiece;
using ResourceBehaviour::ResourcePoint;
using UnitsBehaviour::Player::Mining;

// Checks authored content against the components that use it. Resource points are first inspected
// as data, then the character's animator and the events of its chop clip. The last tests put both
// together: a built character stands near a built point, and mining has to start, or not, without
// a test calling Mine. The field is built before the character, because the character looks for
// something in reach as soon as it is enabled. Each round removes what it built, so the next has
// only its own point.
constexpr float kTile = LevelControl::LevelFile::kTileSize;

class TemplatesTest : public PlayerTest {
 protected:
  /// A 3 × 3 field of tiles around the origin with a point of `type` on the middle one.
  ResourcePoint& MakeField(ResourceType type, int amount = 5, float respawn = 10.0f) {
    LevelControl::CellSpec cell;
    cell.kind = LevelControl::CellKind::Resource;
    cell.resource = type;
    cell.amount = amount;
    cell.respawnTime = respawn;
    engine::Prefab field("Field", [cell](engine::GameObject& root) {
      for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x) {
          // Tile centres lie one kTile apart, so the middle of the tile in front of the point is
          // at z = -kTile.
          engine::GameObject& tile = root.GetScene().Instantiate(content::TilePrefab(), {x * kTile, 0.0f, z * kTile},
                                                                 engine::kQuatIdentity, &root.transform());
          if (x == 0 && z == 0) content::BuildResourcePoint(tile, cell);
        }
    });
    engine::GameObject& root = engine::Instantiate(field, Vec3(0.0f), engine::kQuatIdentity);
    // The field holds a single point, so the first one found is the right one. Callers remove the
    // whole field through the point's root.
    return *root.GetComponentInChildren<ResourcePoint>();
  }

  /// The character as the game scene builds it, standing at `at` facing `yaw` degrees.
  engine::GameObject& MakeGameCharacter(Vec3 at, float yaw) {
    engine::GameObject& player = Make("Player");
    // Kept inactive while it is put together, so that its components wake with all parts present.
    player.SetActive(false);
    player.AddComponent<engine::CharacterMotor>().SetCapsuleDimensions(0.4f, 1.8f, 0.9f);
    player.AddComponent<engine::CharacterController>();
    Make("Body", &player.transform());
    Make("Head", &player.transform()).transform().SetLocalPosition({0.0f, 1.65f, 0.0f});
    content::AddPlayerParts(GetScene(), player);
    // Placed before it wakes: the reach is first looked at when the character is enabled.
    player.transform().SetPositionAndRotation(at, engine::Euler(0.0f, yaw, 0.0f));
    player.SetActive(true);
    return player;
  }
};

TEST_F(TemplatesTest, ResourcePointsKeepTheirRules) {
  struct Kind {
    ResourceType type;
    size_t parts;  // detachable parts shown at most
  };
  for (const Kind kind : {Kind{ResourceType::Stone, 5}, Kind{ResourceType::Iron, 5}, Kind{ResourceType::Wood, 4}}) {
    // Amounts on both sides of the part limits: none, one, exactly the 4 of wood and the 5 of
    // stone and iron, and more units than there are parts to show.
    for (int amount : {0, 1, 4, 5, 7, 10}) {
      SCOPED_TRACE(std::string(ResourceBehaviour::ResourceName(kind.type)) + " " + std::to_string(amount));
      ResourcePoint& point = MakeField(kind.type, amount, 12.5f);
      EXPECT_EQ(point.ResourceType, kind.type);
      EXPECT_EQ(point._amount, amount);
      EXPECT_EQ(point._resourcesLeft, amount) << "a full point";
      EXPECT_EQ(point._respawnTime, 12.5f);
      ASSERT_EQ(point._parts.size(), static_cast<size_t>(amount)) << "one entry per unit";
      // Wood with 7 units has min(4, 7) = 4 detaching entries, 0 to 3; entries 4 to 6 are units
      // without a part to break off.
      const size_t detaching = std::min(kind.parts, static_cast<size_t>(amount));
      for (size_t i = 0; i < point._parts.size(); ++i) {
        const auto& entry = point._parts[i];
        // The order matters because units are taken from the end: the entries without a part are
        // used up first, and the visible parts break off with the last units.
        EXPECT_EQ(entry.ShouldDetach, i < detaching) << "detaching entries first, entry " << i;
        if (!entry.ShouldDetach) continue;
        ASSERT_TRUE(entry.PartTransform);
        EXPECT_EQ(entry.PartTransform->transform().LocalScale(), engine::kVecOne);
        EXPECT_NE(entry.PartTransform->GetComponent<engine::MeshRenderer>(), nullptr);
      }
      // The body the reach finds, on the resource layer.
      const auto colliders = point.gameObject().GetComponentsInChildren<engine::Collider>();
      ASSERT_FALSE(colliders.empty());
      // Checked on every collider, since one on another layer would be missed by a search limited
      // to the resource layer.
      for (auto* c : colliders) EXPECT_EQ(c->gameObject().Layer(), content::kResourceLayer);
      // Its pieces count as its own resource and fly as dynamic bodies.
      engine::GameObject& copy = engine::Instantiate(point._piecePrefab, Vec3(0.0f, 5.0f, 0.0f), engine::kQuatIdentity);
      ASSERT_NE(copy.GetComponent<MiningPiece>(), nullptr);
      EXPECT_EQ(copy.GetComponent<MiningPiece>()->ResourceType, kind.type);
      ASSERT_NE(copy.GetComponent<engine::Rigidbody>(), nullptr);
      EXPECT_FALSE(copy.GetComponent<engine::Rigidbody>()->IsKinematic());
      EXPECT_NE(copy.GetComponent<engine::BoxCollider>(), nullptr);
      EXPECT_TRUE(point._destructionEffect);
      // Removed at once because no frame runs inside these loops.
      engine::DestroyImmediate(copy);
      engine::DestroyImmediate(point.transform().Root().gameObject());
    }
  }
}

TEST_F(TemplatesTest, TheCharacterAnimatorIsSoundAndItsChopCallsBackInOrder) {
  const auto controller = content::CharacterAnimator();
  ASSERT_TRUE(controller->Validate()) << controller->Validate().ErrorMessage();
  const auto* chop = controller->FindState("Chop");
  ASSERT_NE(chop, nullptr);
  EXPECT_TRUE(chop->clip.loop);
  ASSERT_EQ(chop->clip.events.size(), 2u);
  EXPECT_EQ(chop->clip.events[0].functionName, "HitResource");
  EXPECT_EQ(chop->clip.events[1].functionName, "DisarmTool");
  // The hit has to come before the tool is put away within the same pass of the clip.
  EXPECT_LT(chop->clip.events[0].time, chop->clip.events[1].time);
  const auto falling = std::find_if(controller->parameters.begin(), controller->parameters.end(),
                                    [](const auto& p) { return p.name == "Falling"; });
  ASSERT_NE(falling, controller->parameters.end());
  // Bool parameters keep their default as a number; anything but 0 starts as true.
  EXPECT_NE(falling->defaultValue, 0.0f) << "the character shows the fall until it is cleared";
}

TEST_F(TemplatesTest, StandingOnTheNextTileFacingAPointMinesIt) {
  struct Case {
    ResourceType type;
    const char* tool;
  };
  for (const Case k : {Case{ResourceType::Stone, "Pickaxe"}, Case{ResourceType::Iron, "Pickaxe"},
                       Case{ResourceType::Wood, "Axe"}}) {
    SCOPED_TRACE(ResourceBehaviour::ResourceName(k.type));
    ResourcePoint& point = MakeField(k.type);
    // The middle of the tile in front of the point, facing it (+z).
    engine::GameObject& player = MakeGameCharacter({0.0f, 0.0f, -kTile}, 0.0f);
    auto* mining = player.GetComponent<Mining>();
    Frames(3);
    // Stops here if mining has not begun, since the tool and the unit count below would mean
    // nothing.
    ASSERT_TRUE(mining->IsMining());
    EXPECT_TRUE(player.transform().Find("ArmR")->Find(k.tool)->gameObject().ActiveSelf());
    // The chop clip takes one unit per swing.
    const int swings = 3;
    // Time for three passes of the clip and 0.15 s more, rounded up to whole frames. It must stay
    // short of a fourth hit, as exactly 5 - 3 = 2 units are expected; with units left, no regrowth
    // can disturb the count.
    Frames(static_cast<int>(std::ceil(60.0f * (0.15f + content::kChopLength * swings))));
    EXPECT_EQ(point._resourcesLeft, 5 - swings);
    engine::DestroyImmediate(player);
    engine::DestroyImmediate(point.transform().Root().gameObject());
    Frames(1);
  }
}

TEST_F(TemplatesTest, TurnedAwayOrOneTileOffTheCharacterDoesNotMine) {
  struct Case {
    const char* name;
    Vec3 at;
    float yaw;
  };
  // The first two cases keep the distance at which mining works and change only the direction; the
  // third keeps the direction and doubles the distance.
  const Case cases[] = {
      {"next tile, facing away", {0.0f, 0.0f, -kTile}, 180.0f},
      {"next tile, facing along the edge", {0.0f, 0.0f, -kTile}, 90.0f},
      {"two tiles off, facing it", {0.0f, 0.0f, -2.0f * kTile}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourcePoint& point = MakeField(ResourceType::Stone);
    engine::GameObject& player = MakeGameCharacter(c.at, c.yaw);
    // Ten times the 3 frames after which a character in the right place is already mining, so a
    // late start would be seen too.
    Frames(30);
    EXPECT_FALSE(player.GetComponent<Mining>()->IsMining());
    // A full point also rules out a short spell of mining that had ended before the check.
    EXPECT_EQ(point._resourcesLeft, 5);
    engine::DestroyImmediate(player);
    engine::DestroyImmediate(point.transform().Root().gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace playertest
