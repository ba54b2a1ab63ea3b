// The game scene played headless: the level started by a tap, the character dropped in and
// landing, walked with the keys to a tree, mining it, and the pieces counted in the backpack
// and shown on the resource panel.

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/input/joystick.h"
#include "engine/motion/animator.h"
#include "engine/physics/character_motor.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/player/back_pack.h"
#include "game/player/mining.h"
#include "game/player/resource_line.h"
#include "game/player/resource_point.h"
#include "kits/haptics/haptics.h"
#include "game_scene_fixture.h"

namespace {

using engine::Vec3;
using ResourceBehaviour::ResourcePoint;
using ResourceBehaviour::ResourceType;
using UnitsBehaviour::Player::BackPack;
using UnitsBehaviour::Player::Mining;

class MiningScenario : public testsupport::GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    LoadGameScene();
  }

  engine::GameObject* Character() {
    auto* mining = engine::FindObjectOfType<Mining>(true);
    return mining != nullptr ? &mining->gameObject() : nullptr;
  }
  int Held() {
    BackPack* pack = BackPack::Instance.Get();
    int sum = 0;
    for (ResourceType t : {ResourceType::Iron, ResourceType::Stone, ResourceType::Wood}) sum += pack->GetAmount(t);
    return sum;
  }

  /// Holds the keys that walk the character toward `target` (on the ground plane) for one
  /// frame; true once within `near`.
  bool SteerToward(Vec3 target, float near) {
    return GameSceneFixture::SteerToward(Character()->transform().Position(), target, near, 0.25f);
  }
};

TEST_F(MiningScenario, TheCharacterLandsWalksToATreeAndFillsTheBackpack) {
  ASSERT_NE(Character(), nullptr);
  EXPECT_FALSE(Character()->ActiveSelf()) << "kept out of the level until it starts";
  ASSERT_NE(BackPack::Instance.Get(), nullptr);
  auto* stick = engine::FindObjectOfType<engine::Joystick>(true);
  ASSERT_NE(stick, nullptr);
  EXPECT_FALSE(stick->gameObject().ActiveSelf());

  In().QueueTap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
  Frames(2);
  ASSERT_TRUE(Character()->ActiveSelf()) << "the tap started the level";
  EXPECT_GT(Character()->transform().Position().y, 20.0f) << "dropped in from high above";
  EXPECT_TRUE(BackPack::Instance->IsPlaying());

  // The landing: both pulses, then the joystick.
  for (int i = 0; i < 300 && !stick->gameObject().ActiveSelf(); ++i) Frames(1);
  ASSERT_TRUE(stick->gameObject().ActiveSelf()) << "landed within 5 s";
  auto* motor = Character()->GetComponent<engine::CharacterMotor>();
  EXPECT_TRUE(motor->GroundingStatus().isStableOnGround);
  EXPECT_NEAR(Character()->transform().Position().y, 0.0f, 0.05f) << "on the tiles' ground";
  EXPECT_GE(kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::MediumImpact), 1u);
  auto* animator = Character()->GetComponent<engine::Animator>();
  EXPECT_FALSE(animator->GetBool("Falling"));

  // The first level has one tree (the enemy level beyond the water has its own points): the
  // one nearest to the character. Walk well away from it first and let any pieces settle.
  const auto points = engine::FindObjectsOfType<ResourcePoint>();
  ASSERT_FALSE(points.empty());
  const Vec3 landed = Character()->transform().Position();
  ResourcePoint& tree = **std::min_element(points.begin(), points.end(), [&](ResourcePoint* a, ResourcePoint* b) {
    return glm::distance(a->transform().Position(), landed) < glm::distance(b->transform().Position(), landed);
  });
  ASSERT_EQ(tree.ResourceType, ResourceType::Wood);
  const Vec3 treeAt = tree.transform().Position();
  const Vec3 away{treeAt.x, 0.0f, treeAt.z - 3.5f};
  bool gotAway = false;
  for (int i = 0; i < 240 && !gotAway; ++i) gotAway = SteerToward(away, 0.4f);
  ReleaseKeys();
  ASSERT_TRUE(gotAway) << "the keys walk the character";
  Frames(150);
  auto* mining = Character()->GetComponent<Mining>();
  EXPECT_FALSE(mining->IsMining());
  const int before = Held();
  const int unitsBefore = tree._resourcesLeft;

  // Up to the tree with the keys until the axe comes out.
  for (int i = 0; i < 300 && !mining->IsMining(); ++i) SteerToward(treeAt, 1.0f);
  ReleaseKeys();
  ASSERT_TRUE(mining->IsMining()) << "standing at the tree starts the chopping";
  auto* axe = Character()->transform().Find("ArmR")->Find("Axe");
  ASSERT_NE(axe, nullptr);
  EXPECT_TRUE(axe->gameObject().ActiveSelf()) << "the axe for wood";
  Frames(20);
  EXPECT_EQ(animator->CurrentStateName(), "Chop");

  // The clip's impacts take units; their pieces fly into the character and are counted.
  Frames(60 * 4);
  EXPECT_TRUE(tree._resourcesLeft < unitsBefore || tree.IsRecharging()) << "units were taken";
  EXPECT_GT(Held(), before) << "the backpack filled";
  const int wood = BackPack::Instance->GetAmount(ResourceType::Wood);
  EXPECT_EQ(wood, Held()) << "only wood on this level";

  UI::ResourcePanel::ResourceLine* woodRow = nullptr;
  for (auto* line : engine::FindObjectsOfType<UI::ResourcePanel::ResourceLine>())
    if (line->ResourceType == ResourceType::Wood) woodRow = line;
  ASSERT_NE(woodRow, nullptr);
  Frames(40);
  EXPECT_EQ(woodRow->GetComponentInChildren<engine::Text>()->GetText(),
            std::to_string(BackPack::Instance->GetAmount(ResourceType::Wood)));
  EXPECT_EQ(engine::RectTransform::Of(woodRow->gameObject()).AnchoredPosition(), engine::Vec2(woodRow->StartPosition()))
      << "the wood row slid in";
}

}  // namespace
