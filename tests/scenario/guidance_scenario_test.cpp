// The game scene headless with the pointers that guide a newcomer: on the tutorial level the
// hint steps follow what the player really does (mining until a unit can be paid, walking into
// the shop zone, buying), and end for good with the first purchase; past the tutorials no hint
// shows, and the alarm points only to a player tower that is hit while off-screen. The end
// screens cover the shop panel from their first frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "content/guidance.h"
#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_motor.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/view/camera_brain.h"
#include "engine/view/camera.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/level_ai.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_info.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"
#include "game/player/back_pack.h"
#include "game/player/resource_point.h"
#include "game/shop/buying_processor.h"
#include "game/shop/shop_button.h"
#include "game/shop/shop_buttons.h"
#include "game/shop/shop_item.h"
#include "game_scene_fixture.h"

namespace content {
// Failures name the step.
void PrintTo(HintStep step, std::ostream* os);
void PrintTo(HintStep step, std::ostream* os) { *os << HintStepName(step); }
}  // namespace content

namespace {

using content::HintStep;
using engine::Vec3;
using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;
using UnitsBehaviour::PlayerType;

class GuidanceScenario : public testsupport::GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    LoadGameScene();
  }

  LevelControl::LevelLoader& Loader() { return *engine::FindObjectOfType<LevelControl::LevelLoader>(); }
  content::TutorialGuide& Guide() { return *engine::FindObjectOfType<content::TutorialGuide>(); }
  content::TowerAlarm& Alarm() { return *engine::FindObjectOfType<content::TowerAlarm>(); }
  engine::GameObject& Character() { return engine::FindObjectOfType<Shop::BuyingProcessor>(true)->gameObject(); }
  engine::CharacterMotor& Motor() { return *Character().GetComponent<engine::CharacterMotor>(); }

  /// Builds level `index` and starts it; returns once the character stands on it.
  void PlayLevel(int index) {
    if (index != LevelInfoContainer::CurrentLevel()) {
      LevelInfoContainer::SetCurrentLevel(index);
      Communicator::Instance().Restart();
      Frames(3);
    }
    Communicator::Instance().StartLevel();
    for (int i = 0; i < 400 && !Motor().GroundingStatus().isStableOnGround; ++i) Frames(1);
    ASSERT_TRUE(Motor().GroundingStatus().isStableOnGround) << "landed";
    Frames(2);
  }
  int FirstLevelPastTheTutorials() {
    int i = 0;
    while (i < Loader().LevelsCount() && Loader().IsTutorialLevel(i)) ++i;
    return i;
  }
  /// The offered button with the lowest price.
  Shop::ShopButton* OfferedButton() {
    Shop::ShopButton* best = nullptr;
    for (const auto& h : Shop::ShopButtons::Instance->Buttons())
      if (h.Get() != nullptr && h->gameObject().ActiveSelf() && (best == nullptr || h->UnitInfo->Price < best->UnitInfo->Price))
        best = h.Get();
    return best;
  }
  BattleBehaviour::ShopTower* PlayerTower() {
    for (auto* t : Loader().GameLevel->gameObject().GetComponentsInChildren<BattleBehaviour::ShopTower>())
      if (t->PlayerType == PlayerType::Player) return t;
    return nullptr;
  }
  bool Shown(const engine::Handle<engine::RectTransform>& rect) { return rect && rect->gameObject().ActiveInHierarchy(); }
};

TEST_F(GuidanceScenario, TheTutorialHintsFollowMiningTheZoneAndThePurchaseThenStop) {
  ASSERT_TRUE(Loader().IsTutorialLevel(LevelInfoContainer::CurrentLevel())) << "the first level is a tutorial level";
  EXPECT_EQ(Guide().Step(), HintStep::None) << "on the start screen";
  PlayLevel(LevelInfoContainer::CurrentLevel());

  // 1. To the nearest point whose resource pays for an offered unit.
  ASSERT_EQ(Guide().Step(), HintStep::Mine);
  Shop::ShopButton* button = OfferedButton();
  ASSERT_NE(button, nullptr);
  const auto resource = button->UnitInfo->ResourceInfo->ResourceType;
  const int price = button->UnitInfo->Price;
  const ResourceBehaviour::ResourcePoint* pointed = nullptr;
  for (auto* p : Loader().GameLevel->gameObject().GetComponentsInChildren<ResourceBehaviour::ResourcePoint>())
    if (glm::distance(p->transform().Position(), Guide().Target()) < 1e-3f) pointed = p;
  ASSERT_NE(pointed, nullptr) << "the hint points at a resource point";
  EXPECT_EQ(pointed->ResourceType, resource);
  EXPECT_TRUE(Guide()._worldArrow->ActiveSelf()) << "the bouncing arrow shows over it";

  // Standing beside it, the character mines; the step holds until a price's worth is held.
  Motor().SetPosition(pointed->transform().Position() + Vec3(0.0f, 0.2f, -1.3f));
  const auto& pack = *UnitsBehaviour::Player::BackPack::Instance;
  bool early = false;
  for (int i = 0; i < 1800 && Guide().Step() == HintStep::Mine; ++i) {
    Frames(1);
    early = early || (pack.GetAmount(resource) >= price && Guide().Step() == HintStep::Mine);
  }
  EXPECT_FALSE(early);
  ASSERT_GE(pack.GetAmount(resource), price) << "mined a price's worth";
  // 2. Into the shop zone.
  ASSERT_EQ(Guide().Step(), HintStep::EnterShop);
  BattleBehaviour::ShopTower* tower = PlayerTower();
  ASSERT_NE(tower, nullptr);
  const Vec3 zoneAt = tower->GetComponentInChildren<Shop::ShopItem>()->transform().Position();
  EXPECT_LT(glm::distance(Guide().Target(), zoneAt), 1e-3f);
  EXPECT_FALSE(Shown(Guide()._buttonArrow));

  Motor().SetPosition({zoneAt.x, zoneAt.y, zoneAt.z});
  for (int i = 0; i < 30 && Guide().Step() == HintStep::EnterShop; ++i) Frames(1);
  // 3. The unit button, with the arrow over it.
  ASSERT_EQ(Guide().Step(), HintStep::BuyUnit);
  Frames(1);
  EXPECT_TRUE(Shown(Guide()._buttonArrow));
  EXPECT_FALSE(Guide()._worldArrow->ActiveSelf());

  Shop::ShopButtons::Instance->BuyArcher();  // the button's click action
  Frames(1);
  EXPECT_EQ(Guide().Step(), HintStep::None) << "the purchase ends the tutorial's pointers";
  EXPECT_FALSE(Shown(Guide()._buttonArrow));
  EXPECT_FALSE(Guide()._worldArrow->ActiveSelf());
  EXPECT_FALSE(Shown(Guide()._edgeArrow));

  // Out of the zone and with nothing left to pay: the pointers stay away for the level.
  Motor().SetPosition(Vec3(zoneAt.x + 4.0f, zoneAt.y, zoneAt.z - 4.0f));
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ASSERT_EQ(Guide().Step(), HintStep::None) << "frame " << i;
  }
}

TEST_F(GuidanceScenario, PastTheTutorialsNoHintShows) {
  PlayLevel(FirstLevelPastTheTutorials());
  ASSERT_FALSE(Loader().IsTutorialLevel(LevelInfoContainer::CurrentLevel()));
  Shop::ShopButton* button = OfferedButton();
  ASSERT_NE(button, nullptr);
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    ASSERT_EQ(Guide().Step(), HintStep::None) << "without resources, frame " << i;
  }
  UnitsBehaviour::Player::BackPack::Instance->Add(button->UnitInfo->ResourceInfo->ResourceType, button->UnitInfo->Price);
  Frames(5);
  EXPECT_EQ(Guide().Step(), HintStep::None) << "able to pay";
  EXPECT_FALSE(Guide()._worldArrow->ActiveSelf());
}

// Which towers the alarm points to: only a player tower, only while it is off-screen, only for
// a few seconds after a hit, and never on a tutorial level.
TEST_F(GuidanceScenario, TheAlarmMarksOnlyAnOffScreenPlayerTowerUnderAttack) {
  PlayLevel(FirstLevelPastTheTutorials());
  // Only the test's hits: the enemy sends nobody.
  for (auto* ai : engine::FindObjectsOfType<AI::LevelAI>()) {
    ai->StopAllCoroutines();
    ai->SetEnabled(false);
  }
  Frames(150);  // the camera has settled
  for (auto* unit : engine::FindObjectsOfType<UnitsBehaviour::Units::Unit>()) engine::DestroyImmediate(unit->gameObject());
  const engine::Camera& camera = *engine::Camera::Main();
  auto onScreen = [&](const BattleBehaviour::ShopTower& t) {
    return !content::PlaceOnEdge(camera.WorldToScreenPoint(t.transform().Position() + Vec3(0.0f, 2.0f, 0.0f)),
                                 {540.0f, 960.0f}, 70.0f)
                .offScreen;
  };
  BattleBehaviour::ShopTower* player = PlayerTower();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(onScreen(*player)) << "the player's tower is in view from the level's middle";
  BattleBehaviour::ShopTower* enemy = nullptr;
  for (auto* t : engine::FindObjectsOfType<BattleBehaviour::ShopTower>())
    if (t->PlayerType == PlayerType::Enemy) enemy = t;
  ASSERT_NE(enemy, nullptr);

  struct Case {
    const char* what;
    bool enemyHit;
    Vec3 characterShift;  // where the character (and the camera with it) goes first
    bool marked;
  };
  const Vec3 away{0.0f, 0.0f, 0.0f};
  const Case cases[] = {
      {"player tower hit in view", false, away, false},
      {"enemy tower hit out of view", true, {40.0f, 0.0f, -40.0f}, false},
      {"player tower hit out of view", false, {40.0f, 0.0f, -40.0f}, true},
  };
  const Vec3 home = Character().transform().Position();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Motor().SetPosition(home + c.characterShift);
    engine::FindObjectOfType<engine::CameraBrain>()->SetDefaultBlend(0.0f);
    Frames(3);
    BattleBehaviour::ShopTower& hit = c.enemyHit ? *enemy : *player;
    ASSERT_EQ(onScreen(hit), c.characterShift == away);
    hit.TakeDamage(1);
    Frames(2);
    EXPECT_EQ(Alarm().Marked() == player, c.marked);
    EXPECT_EQ(Shown(Alarm()._marker), c.marked);
    Rt().RunFor(content::TowerAlarm::kAttackWindow + 0.2);
    EXPECT_EQ(Alarm().Marked(), nullptr) << "the attack is over";
    EXPECT_FALSE(Shown(Alarm()._marker));
  }
}

TEST_F(GuidanceScenario, TheAlarmStaysOffOnTheTutorialLevel) {
  PlayLevel(LevelInfoContainer::CurrentLevel());
  ASSERT_TRUE(Loader().IsTutorialLevel(LevelInfoContainer::CurrentLevel()));
  Motor().SetPosition(Character().transform().Position() + Vec3(40.0f, 0.0f, -40.0f));
  engine::FindObjectOfType<engine::CameraBrain>()->SetDefaultBlend(0.0f);
  Frames(3);
  PlayerTower()->TakeDamage(1);
  Frames(2);
  EXPECT_EQ(Alarm().Marked(), nullptr);
}

// The end screens stand on the UI camera's canvas; in the frame a level is won, every shape of
// the shop panel (still sliding away) is drawn before the win screen's first one.
TEST_F(GuidanceScenario, TheEndScreensFirstFrameShowsNoShopPanelAboveThem) {
  PlayLevel(LevelInfoContainer::CurrentLevel());
  BattleBehaviour::ShopTower* tower = PlayerTower();
  ASSERT_NE(tower, nullptr);
  const Vec3 zoneAt = tower->GetComponentInChildren<Shop::ShopItem>()->transform().Position();
  Motor().SetPosition(zoneAt);
  for (int i = 0; i < 60 && !Shop::ShopButtons::Instance->Shown(); ++i) Frames(1);
  ASSERT_TRUE(Shop::ShopButtons::Instance->Shown());
  Rt().RunFor(0.6);  // the panel is up

  Communicator::Instance().Win();
  Frames(1);
  const std::vector<engine::UiDrawItem> items = engine::UiSystem::Get().BuildDrawList();
  auto under = [](const engine::UiDrawItem& item, const char* root) {
    const engine::Graphic* g = item.graphic.Get();
    if (g == nullptr) return false;
    const engine::Transform* t = &g->transform();
    while (t->Parent() != nullptr) t = t->Parent();
    return t->gameObject().Name() == root;
  };
  int lastPanel = -1, firstEnd = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (under(items[static_cast<size_t>(i)], "ShopPanel")) lastPanel = i;
    const engine::Graphic* g = items[static_cast<size_t>(i)].graphic.Get();
    bool onEndScreen = false;
    for (const engine::Transform* t = g != nullptr ? &g->transform() : nullptr; t != nullptr; t = t->Parent())
      onEndScreen = onEndScreen || t->gameObject().Name() == "WinScreen" || t->gameObject().Name() == "AdsWinScreen";
    if (onEndScreen && firstEnd < 0) firstEnd = i;
  }
  ASSERT_GE(lastPanel, 0) << "the panel is still drawn while it slides away";
  ASSERT_GE(firstEnd, 0) << "the win screen is up in its first frame";
  EXPECT_LT(lastPanel, firstEnd);
}

}  // namespace
