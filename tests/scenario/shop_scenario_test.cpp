// The game scene played headless through a purchase: the level started by a tap, the character
// landing, resources in the backpack, the character walked with the keys into its tower's shop
// zone, the panel sliding up with only the buttons this level can pay for, a tap on the Archer
// button, the price flying into the tower as pieces, and the archer appearing on the lane.

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/view/outline.h"
#include "engine/view/render_settings.h"
#include "engine/view/virtual_camera.h"
#include "game/battle/bridge.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/battle/unit_info.h"
#include "game/level/level.h"
#include "game/level/level_loader.h"
#include "game/player/back_pack.h"
#include "game/shop/buying_processor.h"
#include "game/shop/camera_changer.h"
#include "game/shop/shop_button.h"
#include "game/shop/shop_buttons.h"
#include "game/shop/shop_item.h"
#include "kits/haptics/haptics.h"
#include "kits/sound/sound_kit.h"
#include "runtime_fixture.h"

namespace {

using engine::Key;
using engine::Vec3;
using ResourceBehaviour::ResourceType;
using UnitsBehaviour::PlayerType;
using UnitsBehaviour::UnitType;
using UnitsBehaviour::Player::BackPack;

class ShopScenario : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    content::RegisterScenes(Rt());
    Rt().LoadSceneNow(content::kGameScene);
    Frames(1);
  }

  engine::InputSystem& In() { return engine::InputSystem::Get(); }
  engine::GameObject& Character() { return engine::FindObjectOfType<Shop::BuyingProcessor>(true)->gameObject(); }
  Vec3 At() { return Character().transform().Position(); }

  /// Holds the keys toward `target` on the ground plane for one frame; true once within `near`.
  bool SteerToward(Vec3 target, float near) {
    const float dx = target.x - At().x, dz = target.z - At().z;
    const bool arrived = dx * dx + dz * dz < near * near;
    const std::map<Key, bool> want = {{Key::D, !arrived && dx > 0.2f},
                                      {Key::A, !arrived && dx < -0.2f},
                                      {Key::W, !arrived && dz > 0.2f},
                                      {Key::S, !arrived && dz < -0.2f}};
    for (auto [key, down] : want)
      if (down != In().KeyHeld(key)) In().QueueKey(key, down);
    Frames(1);
    return arrived;
  }
  /// Walks through `points` in turn; false if one was not reached within 5 s.
  bool WalkVia(std::initializer_list<Vec3> points) {
    for (const Vec3& p : points) {
      bool arrived = false;
      for (int i = 0; i < 300 && !arrived; ++i) arrived = SteerToward(p, 0.3f);
      if (!arrived) return false;
    }
    for (Key key : {Key::W, Key::A, Key::S, Key::D})
      if (In().KeyHeld(key)) In().QueueKey(key, false);
    Frames(1);
    return true;
  }
};

TEST_F(ShopScenario, TheCharacterBuysAnArcherAtItsTower) {
  auto* panel = Shop::ShopButtons::Instance.Get();
  ASSERT_NE(panel, nullptr);
  auto* changer = Character().GetComponent<Shop::CameraChanger>();
  ASSERT_NE(changer, nullptr);
  EXPECT_FLOAT_EQ(engine::RenderSettings::Get().FogEndDistance(), Shop::CameraChanger::FogStart);

  In().QueueTap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
  Frames(2);
  ASSERT_TRUE(Character().ActiveSelf()) << "the tap started the level";
  auto* stick = engine::FindObjectOfType<engine::Joystick>(true);
  for (int i = 0; i < 300 && !stick->gameObject().ActiveSelf(); ++i) Frames(1);
  ASSERT_TRUE(stick->gameObject().ActiveSelf()) << "landed within 5 s";
  Rt().RunFor(1.0);  // the towers finish rising

  // The first level pays only in Wood: the panel offers the archer alone.
  auto buttonOf = [&](UnitType type) -> Shop::ShopButton* {
    for (const auto& b : panel->Buttons())
      if (b->UnitInfo->UnitType == type) return b.Get();
    return nullptr;
  };
  Shop::ShopButton* archer = buttonOf(UnitType::Archer);
  ASSERT_NE(archer, nullptr);
  EXPECT_TRUE(archer->gameObject().ActiveSelf());
  EXPECT_FALSE(buttonOf(UnitType::Warrior)->gameObject().ActiveSelf());
  EXPECT_FALSE(buttonOf(UnitType::Spearman)->gameObject().ActiveSelf());
  const int price = archer->UnitInfo->Price;
  BackPack::Instance->Add(ResourceType::Wood, price + 2);

  // The player's tower and its zone, one tile in front of it. Round the tree in the middle.
  auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>();
  BattleBehaviour::ShopTower* tower = nullptr;
  for (auto* t : loader->GameLevel->gameObject().GetComponentsInChildren<BattleBehaviour::ShopTower>())
    if (t->PlayerType == PlayerType::Player) tower = t;
  ASSERT_NE(tower, nullptr);
  auto* zone = tower->GetComponentInChildren<Shop::ShopItem>();
  ASSERT_NE(zone, nullptr);
  const Vec3 zoneAt = zone->transform().Position();
  const Vec3 start = At();
  ASSERT_TRUE(WalkVia({{zoneAt.x - 2.0f, 0.0f, start.z}, {zoneAt.x - 2.0f, 0.0f, zoneAt.z}, {zoneAt.x, 0.0f, zoneAt.z}}))
      << "walked into the shop zone";

  EXPECT_EQ(panel->CurrentTower(), tower);
  EXPECT_EQ(changer->_hight->Priority(), 1) << "the higher camera";
  EXPECT_EQ(changer->_standart->Priority(), 0);
  EXPECT_TRUE(tower->_tower->GetComponent<engine::Outline>()->Enabled());
  Rt().RunFor(0.6);
  EXPECT_FLOAT_EQ(panel->_shopPanel->AnchoredPosition().y, panel->StartYPos())
      << "the panel slid up";
  EXPECT_GT(engine::RenderSettings::Get().FogEndDistance(), Shop::CameraChanger::FogStart);
  EXPECT_TRUE(archer->GetButton()->Interactable());

  // A tap on the archer button, where the player sees it.
  const auto& pack = *BackPack::Instance;
  const int held = pack.GetAmount(ResourceType::Wood);  // the tree on the way may have added some
  const size_t knocks = kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::RigidImpact);
  const auto& rect = engine::RectTransform::Of(archer->gameObject());
  In().QueueTap(engine::UiSystem::ScreenCenter(rect));
  bool flying = false;
  for (int i = 0; i < 10 && !flying; ++i) {
    Frames(1);
    for (engine::GameObject* root : GetScene().Roots())
      if (root->Exists() && root->Name() == "ResourcePiece Wood") flying = true;
  }
  ASSERT_TRUE(flying) << "the tap bought: a piece flies";
  const double clicked = Rt().GameTime();
  EXPECT_EQ(pack.GetAmount(ResourceType::Wood), held - price) << "the price was taken at once";
  EXPECT_EQ(archer->GetButton()->Interactable(), held - price >= price);

  // The pieces land one after another, the tower shakes, and the archer appears on the lane.
  UnitsBehaviour::Units::Unit* bought = nullptr;
  bool shook = false;
  while (bought == nullptr && Rt().GameTime() - clicked < 3.0) {
    Frames(1);
    shook = shook || tower->IsPlayingEffect();
    for (auto* u : engine::FindObjectsOfType<UnitsBehaviour::Units::Unit>())
      if (u->PlayerType == PlayerType::Player) bought = u;
  }
  ASSERT_NE(bought, nullptr) << "no archer within 3 s of the tap";
  EXPECT_NEAR(Rt().GameTime() - clicked, 0.3 * (price - 1) + 1.0, 0.05);
  EXPECT_TRUE(shook);
  EXPECT_EQ(kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::RigidImpact) - knocks, static_cast<size_t>(price));
  EXPECT_EQ(bought->UnitType(), UnitType::Archer);
  ASSERT_NE(bought->Lane(), nullptr);
  EXPECT_EQ(bought->Lane()->Tower(PlayerType::Player), tower);
  EXPECT_LT(glm::distance(bought->transform().Position(), tower->SpawnPoint->transform().Position()), 1.0f);

  // Out of the zone: the standard view, the panel away.
  ASSERT_TRUE(WalkVia({{zoneAt.x - 2.0f, 0.0f, zoneAt.z}}));
  EXPECT_EQ(changer->_standart->Priority(), 1);
  EXPECT_EQ(changer->_hight->Priority(), 0);
  EXPECT_FALSE(tower->_tower->GetComponent<engine::Outline>()->Enabled());
  Rt().RunFor(0.6);
  EXPECT_FLOAT_EQ(panel->_shopPanel->AnchoredPosition().y, panel->HiddenYPos());
}

TEST_F(ShopScenario, KeysOneToThreeBuyWhileThePanelIsShownAndEveryLandingPieceKnocks) {
  In().QueueKeyTap(Key::Space);  // the start screen's tap
  Frames(2);
  ASSERT_TRUE(Character().ActiveSelf()) << "Space started the level";
  Rt().RunFor(2.0);
  auto* panel = Shop::ShopButtons::Instance.Get();
  auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>();
  BattleBehaviour::ShopTower* tower = nullptr;
  for (auto* t : loader->GameLevel->gameObject().GetComponentsInChildren<BattleBehaviour::ShopTower>())
    if (t->PlayerType == PlayerType::Player) tower = t;
  ASSERT_NE(tower, nullptr);
  Shop::ShopButton* archer = nullptr;
  for (const auto& b : panel->Buttons())
    if (b->UnitInfo->UnitType == UnitType::Archer) archer = b.Get();
  ASSERT_NE(archer, nullptr);
  const int price = archer->UnitInfo->Price;
  BackPack::Instance->Add(ResourceType::Wood, 3 * price);
  auto& sounds = kits::sound::SoundKit::Get();
  // Every piece of a purchase leaves the character with a rigid pulse, one at a time.
  auto launched = [] { return kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::RigidImpact); };
  const double flights = 0.3 * (price - 1) + 1.1;  // the last piece has landed

  // Hidden, the panel's keys do nothing.
  In().QueueKeyTap(Key::Digit1);
  Rt().RunFor(flights);
  EXPECT_EQ(launched(), 0u);

  panel->Show(tower, engine::FindObjectOfType<Shop::BuyingProcessor>(true));
  Rt().RunFor(0.6);
  In().QueueKeyTap(Key::Digit1);  // the archer, the first button from the left
  In().QueueKeyTap(Key::Digit2, 2);  // the warrior's and the spearman's keys: not offered here
  In().QueueKeyTap(Key::Digit3, 4);
  Rt().RunFor(flights);
  EXPECT_EQ(launched(), static_cast<size_t>(price)) << "one archer bought";
  EXPECT_EQ(sounds.Count(kits::sound::Cue::PurchaseKnock), static_cast<size_t>(price)) << "one knock per landing piece";

  panel->Hide();
  Rt().RunFor(0.6);
  In().QueueKeyTap(Key::Digit1);
  Rt().RunFor(flights);
  EXPECT_EQ(launched(), static_cast<size_t>(price)) << "slid away, the key does nothing";
}

}  // namespace
