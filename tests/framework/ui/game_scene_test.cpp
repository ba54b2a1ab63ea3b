// The game scene as main loads it: its parts in start-up order, and a first level played
// through its screens.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/in_game_screen.h"
#include "framework/ui/tap_to_start.h"
#include "framework/ui/ui_manager.h"
#include "framework/ui/win_screen.h"
#include "runtime_fixture.h"
#include "tests/kits/analytics_db_reader.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;

// Loads the authored game scene before each test and observes it from outside: the order of its
// roots, label texts, stored preferences and the analytics database. Play is driven by queued
// input or by calls on the Communicator, with frames run in between so that the screens can react.
// Screens are looked up only after the step that should show them, and a null result is asserted
// before use.
class GameSceneTest : public testsupport::RuntimeTest {
 protected:
  // The fixture's own set-up comes first because the scene is registered with its runtime, and the
  // scene has to be registered before it can be loaded by name.
  void SetUp() override {
    RuntimeTest::SetUp();
    content::RegisterScenes(Rt());
    Rt().LoadSceneNow(content::kGameScene);
  }
  std::vector<std::string> RootNames() const {
    std::vector<std::string> names;
    for (engine::GameObject* root : runtime->GetScene().Roots()) names.push_back(root->Name());
    return names;
  }
  // The fallback text turns a missing label into a readable mismatch instead of a null
  // dereference.
  static std::string LabelBelow(engine::Component& screen) {
    const engine::Text* text = screen.GetComponentInChildren<engine::Text>(true);
    return text != nullptr ? text->GetText() : "(no label)";
  }
};

TEST_F(GameSceneTest, TheHubComesFirstAndTheInterfaceAfterIt) {
  const auto names = RootNames();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "Communicator");
  EXPECT_EQ(names[1], "LevelLoader");
  // The search begins at index 2, so a "UI" root standing before the hub or the loader would not
  // satisfy it.
  EXPECT_NE(std::find(names.begin() + 2, names.end(), "UI"), names.end());
  // Nothing woke before the hub and made a hub of its own.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Tamsel.Scripts.Communicator (Singleton)"), 0);
  EXPECT_EQ(&Communicator::Instance().gameObject(), GetScene().Find("Communicator"));
  EXPECT_NE(Tamsel::UI::Scripts::UIManager::Instance.Get(), nullptr);
  EXPECT_TRUE(Communicator::Instance().EnableAppmetrica);
}

TEST_F(GameSceneTest, ATapStartsTheFirstLevelAndItIsReported) {
  Frames(1);
  auto* tap = engine::FindObjectOfType<Tamsel::UI::Scripts::TapToStart>();
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(LabelBelow(*tap), "LEVEL 1");

  // Anywhere on the portrait screen, even near an edge.
  engine::InputSystem::Get().QueueTap({static_cast<float>(engine::Screen::Width()) - 4.0f, 4.0f});
  Frames(2);
  EXPECT_FALSE(tap->gameObject().ActiveSelf());
  auto* inGame = engine::FindObjectOfType<Tamsel::UI::Scripts::InGameScreen>();
  ASSERT_NE(inGame, nullptr) << "the in-game screen is shown";
  EXPECT_EQ(LabelBelow(*inGame), "LEVEL 1");
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), 1);

  // Read from the database file itself, so this also shows that the event has been stored and not
  // merely queued in memory.
  const auto starts = testsupport::StoredEventsNamed(saveDir / "analytics.db", "level_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].params["level_name"], "1_level");
}

TEST_F(GameSceneTest, TheHubReadsTheAuthoredLevelList) {
  // The first pass plays every level; the list must hold a tutorial and a level after it.
  engine::Prefs::Current().SetInt("LevelLoop", 2);
  // Both keys are written after the scene has loaded and no frame follows, so the answer has to
  // come from the preferences as they stand at the call.
  engine::Prefs::Current().SetInt("CurrentLevel", 0);
  EXPECT_FALSE(Communicator::Instance().IsCorrectLevel()) << "index 0 of the list is a tutorial level";
}

TEST_F(GameSceneTest, SpaceTakesThePlainRewardOnTheWinScreenAndNeverTheAd) {
  Frames(1);
  Communicator::Instance().StartLevel();
  Frames(2);
  Communicator::Instance().Win();
  Frames(2);
  std::vector<engine::Button*> choices;
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
    if (b->gameObject().Name() == "ClaimX2" || b->gameObject().Name() == "Claim" || b->gameObject().Name() == "NoThanks")
      choices.push_back(b);
  // Exactly two matches also rule out a second win screen, whose buttons would carry the same
  // names.
  ASSERT_EQ(choices.size(), 2u) << "one win screen with its two choices";
  engine::InputSystem::Get().QueueKeyTap(engine::Key::Space);
  Frames(2);
  // The pointers collected earlier remain usable because a choice hides the buttons and does not
  // destroy them.
  for (engine::Button* b : choices) EXPECT_FALSE(b->gameObject().ActiveSelf()) << "a choice was made";
  auto* screen = engine::FindObjectOfType<Tamsel::UI::Scripts::WinScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->IsWaitingForAd()) << "the plain claim asks for no ad";
  // The reward reaches the stored balance only as coins land, so "money" is read after the flights
  // are over.
  Rt().RunFor(4.0);  // the coins fly into the wallet
  EXPECT_EQ(engine::Prefs::Current().GetInt("money"), 10);
}

}  // namespace
