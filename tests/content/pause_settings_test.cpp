// The pause and the settings in the game scene as main loads it: Escape, Start and a focus loss
// pause; paused, the level, its routines and the lose countdown wait while the overlay's
// unscaled pulse goes on, and nothing below the overlay can be tapped; resuming goes on
// exactly. The settings go to prefs.json under their own keys and come back after a restart,
// with the game's counters untouched, and the kits obey them.

#include <fstream>
#include <algorithm>
#include <map>
#include <vector>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/settings.h"
#include "engine/input/input_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/view/display_options.h"
#include "framework/ads/ad_manager.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "framework/ui/lose_screen_timer.h"
#include "framework/ui/pause_menu.h"
#include "framework/ui/settings_menu.h"
#include "framework/ui/tap_to_start.h"
#include "game/battle/level_ai.h"
#include "kits/haptics/haptics.h"
#include "kits/sound/sound_kit.h"
#include "runtime_fixture.h"

namespace {

using engine::Key;
using Tamsel::Scripts::Communicator;
using Tamsel::UI::Scripts::LoseScreenTimer;
using Tamsel::UI::Scripts::PauseMenu;
using Tamsel::UI::Scripts::SettingsMenu;
namespace settings = engine::settings;

class PauseSettingsTest : public testsupport::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Load();
  }
  void Load() {
    content::RegisterScenes(Rt());
    Rt().LoadSceneNow(content::kGameScene);
    Frames(2);
  }
  static PauseMenu& Menu() { return *PauseMenu::Instance.Get(); }
  static engine::InputSystem& In() { return engine::InputSystem::Get(); }
  /// The object at `path` ("Root/Child/Grandchild"), active or not.
  engine::GameObject* At(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t from = 0, to; from <= path.size(); from = to + 1) {
      to = std::min(path.find('/', from), path.size());
      parts.push_back(path.substr(from, to - from));
    }
    engine::Transform* at = nullptr;
    for (engine::GameObject* root : GetScene().Roots())
      if (root->Name() == parts[0]) at = &root->transform();
    for (size_t i = 1; i < parts.size() && at != nullptr; ++i) at = at->Find(parts[i]);
    return at != nullptr ? &at->gameObject() : nullptr;
  }
  engine::GameObject& Overlay() { return *At("PauseUI/PauseOverlay"); }
  static std::string Text(const engine::Component& owner) {
    const engine::Text* text = owner.GetComponentInChildren<engine::Text>(true);
    return text != nullptr ? text->GetText() : "(none)";
  }
  /// The first active lose countdown, after a loss in a started level.
  LoseScreenTimer* LoseWithCountdown() {
    Communicator::Instance().StartLevel();
    Frames(30);
    Communicator::Instance().Lose();
    Frames(1);
    return engine::FindObjectOfType<LoseScreenTimer>();
  }
};

TEST_F(PauseSettingsTest, PausedTheLevelAndTheLoseCountdownWaitWhileTheOverlayPulsesAndResumingIsExact) {
  Communicator::Instance().StartLevel();
  Frames(60);
  auto* ai = engine::FindObjectOfType<AI::LevelAI>();
  ASSERT_NE(ai, nullptr);
  Communicator::Instance().Lose();
  Frames(90);  // a second and a half of the countdown
  LoseScreenTimer* timer = engine::FindObjectOfType<LoseScreenTimer>();
  ASSERT_NE(timer, nullptr) << "the countdown panel is shown";
  auto* ring = timer->gameObject().GetComponentInChildren<engine::Image>();
  const engine::Transform* circle = timer->transform().Find("CountDownCircle");
  ASSERT_NE(circle, nullptr);
  const engine::Text& label = *circle->Find("CountDownText")->gameObject().GetComponent<engine::Text>();

  In().QueueKeyTap(Key::Escape);
  Frames(1);
  ASSERT_TRUE(Menu().IsPaused());
  EXPECT_TRUE(Overlay().ActiveSelf());
  Frames(1);
  const double gameTime = Rt().GameTime();
  const std::string shown = label.GetText();
  const float fill = ring->FillAmount();
  const engine::Transform& title = *Overlay().transform().Find("Title");
  const float titleScale = title.LocalScale().x;

  Frames(15 * 60);  // far past the countdown's end
  EXPECT_EQ(Rt().GameTime(), gameTime);
  EXPECT_EQ(label.GetText(), shown);
  EXPECT_EQ(ring->FillAmount(), fill);
  EXPECT_TRUE(timer->gameObject().ActiveSelf()) << "no restart while paused";
  EXPECT_EQ(Tamsel::Scripts::LevelInfoContainer::PlayedLevelsCount(), 1);
  EXPECT_NE(title.LocalScale().x, titleScale) << "the overlay's unscaled pulse goes on";

  In().QueueKeyTap(Key::Escape);
  Frames(1);
  EXPECT_FALSE(Menu().IsPaused());
  EXPECT_FALSE(Overlay().ActiveSelf());
  EXPECT_EQ(title.LocalScale().x, 1.0f);
  // The countdown had run 91 of its 660 frames (11 s) when the pause began, counting the frame
  // of the Escape: 569 more end it, not one less.
  Frames(568);
  EXPECT_TRUE(timer->gameObject().ActiveSelf());
  Frames(1);
  EXPECT_FALSE(timer->gameObject().ActiveSelf()) << "the level started again";
}

TEST_F(PauseSettingsTest, StartAndFocusLossPauseTheOverlayTakesEveryTapAndKeysReachOnlyWhatIsOnTop) {
  auto* tap = engine::FindObjectOfType<Tamsel::UI::Scripts::TapToStart>();
  ASSERT_NE(tap, nullptr);
  // On the simulated clock a lost focus does not pause: tests and demos do not follow the desktop.
  EXPECT_FALSE(Menu().PauseOnFocusLoss);
  In().QueueFocusLost();
  Frames(2);
  EXPECT_FALSE(Menu().IsPaused());

  Menu().PauseOnFocusLoss = true;  // as in a window on the real clock
  In().QueueFocusLost();
  Frames(1);
  ASSERT_TRUE(Menu().IsPaused());
  // Neither a tap on the start screen nor its Space key get through the overlay.
  In().QueueTap({100.0f, 100.0f});
  In().QueueKeyTap(Key::Space, 2);
  Frames(5);
  EXPECT_TRUE(tap->gameObject().ActiveSelf());
  EXPECT_TRUE(Menu().IsPaused());

  In().QueueGamepadTap(engine::GamepadButton::Start);
  Frames(2);
  EXPECT_FALSE(Menu().IsPaused());
  In().QueueKeyTap(Key::Enter);
  Frames(2);
  EXPECT_FALSE(tap->gameObject().ActiveSelf()) << "Enter taps the start screen once nothing covers it";
  In().QueueGamepadTap(engine::GamepadButton::Start);
  Frames(2);
  EXPECT_TRUE(Menu().IsPaused());
}

TEST_F(PauseSettingsTest, TheOverlaysButtonsResumeOpenTheSettingsAndQuit) {
  auto tapOn = [this](const char* path) {
    engine::GameObject* object = At(path);
    ASSERT_NE(object, nullptr) << path;
    engine::UiSystem::Get().UpdateLayout();
    In().QueueTap(engine::UiSystem::ScreenCenter(engine::RectTransform::Of(*object)));
    Frames(2);
  };
  tapOn("PauseUI/PauseButton");
  ASSERT_TRUE(Menu().IsPaused());
  tapOn("PauseUI/PauseOverlay/SettingsButton");
  EXPECT_TRUE(At("PauseUI/PauseOverlay/Settings")->ActiveSelf());
  tapOn("PauseUI/PauseOverlay/Settings/Back");
  EXPECT_FALSE(At("PauseUI/PauseOverlay/Settings")->ActiveSelf());
  EXPECT_TRUE(Menu().IsPaused());
  tapOn("PauseUI/PauseOverlay/Resume");
  EXPECT_FALSE(Menu().IsPaused());
  EXPECT_FALSE(Rt().Paused());
  tapOn("PauseUI/PauseButton");
  tapOn("PauseUI/PauseOverlay/Quit");
  EXPECT_TRUE(Rt().QuitRequested());
}

TEST_F(PauseSettingsTest, SettingsGoToTheirOwnKeysComeBackAfterARestartAndLeaveTheCountersAlone) {
  // A player well into the game.
  engine::Prefs& prefs = engine::Prefs::Current();
  prefs.SetInt("CurrentLevel", 4);
  prefs.SetInt("LevelNumber", 12);
  prefs.SetInt("playedLevelsCount", 17);
  prefs.SetInt("LevelLoop", 2);
  prefs.SetInt("money", 345);
  ASSERT_TRUE(prefs.Save().Ok());
  auto readFile = [this] {
    std::ifstream in(saveDir / "prefs.json");
    return nlohmann::json::parse(in);
  };
  const nlohmann::json before = readFile();

  Menu().Pause();
  Menu().OpenSettings();
  auto* menu = engine::FindObjectOfType<SettingsMenu>();
  ASSERT_NE(menu, nullptr);
  menu->ToggleSound();
  menu->ChangeVolume(-30);
  menu->ToggleVibration();
  menu->ChangeUiScale(-1);
  menu->ChangeUiScale(-1);
  menu->ToggleFrameRate();
  menu->CycleGraphics();
  menu->CycleGraphics();
  Frames(1);  // stored at the end of the frame

  const nlohmann::json after = readFile();
  for (auto& [key, value] : before.items()) EXPECT_EQ(after.at(key), value) << key;
  const std::map<std::string, int> expected{{settings::kSoundOn.key, 0},         {settings::kVolume.key, 50},
                                            {settings::kVibrationOn.key, 0},     {settings::kUiScaleAuto.key, 0},
                                            {settings::kUiScalePercent.key, 80}, {settings::kFrameRateOverlay.key, 1},
                                            {settings::kGraphics.key, 2}};
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(after.contains(key)) << key;
    EXPECT_TRUE(after.at(key).is_number_integer()) << key;
    EXPECT_EQ(after.at(key).get<int>(), value) << key;
    EXPECT_FALSE(before.contains(key)) << key << " is no counter's key";
  }
  EXPECT_EQ(after.size(), before.size() + expected.size());

  // A restart reads them back and puts them into effect before the first frame.
  Restart();
  Load();
  EXPECT_FALSE(kits::sound::SoundKit::Get().Enabled());
  EXPECT_EQ(kits::sound::SoundKit::Get().Volume(), 50);
  EXPECT_FALSE(kits::haptics::Haptics::Get().Enabled());
  EXPECT_FLOAT_EQ(engine::UiSystem::Get().UserScale(), 0.8f);
  EXPECT_TRUE(engine::DisplayOptions::Get().FrameRateOverlay());
  EXPECT_EQ(engine::DisplayOptions::Get().Graphics(), engine::GraphicsQuality::High);
  EXPECT_EQ(Tamsel::Scripts::LevelInfoContainer::LevelNumber(), 12);
  EXPECT_EQ(engine::Prefs::Current().GetInt("money"), 345);

  Menu().Pause();
  Menu().OpenSettings();
  menu = engine::FindObjectOfType<SettingsMenu>();
  EXPECT_EQ(Text(*At("PauseUI/PauseOverlay/Settings/SOUNDToggle")->GetComponent<engine::Image>()), "OFF");
  EXPECT_EQ(At("PauseUI/PauseOverlay/Settings/VOLUMEValue")->GetComponent<engine::Text>()->GetText(), "50");
  EXPECT_EQ(At("PauseUI/PauseOverlay/Settings/UI SIZEValue")->GetComponent<engine::Text>()->GetText(), "80 %");
  EXPECT_EQ(Text(*At("PauseUI/PauseOverlay/Settings/GRAPHICSToggle")->GetComponent<engine::Image>()), "HIGH");
  // Up past 100 % is automatic again; the volume stops at its ends.
  menu->ChangeUiScale(1);
  menu->ChangeUiScale(1);
  menu->ChangeUiScale(1);
  EXPECT_EQ(settings::kUiScaleAuto.Get(engine::Prefs::Current()), 1);
  EXPECT_FLOAT_EQ(engine::UiSystem::Get().UserScale(), 1.0f);
  for (int i = 0; i < 20; ++i) menu->ChangeVolume(10);
  EXPECT_EQ(settings::kVolume.Get(engine::Prefs::Current()), 100);
}

TEST_F(PauseSettingsTest, WithVibrationOffALossIsNotFeltAndWithSoundOffNotHeard) {
  Menu().Pause();
  Menu().OpenSettings();
  auto* menu = engine::FindObjectOfType<SettingsMenu>();
  ASSERT_NE(menu, nullptr);
  menu->ToggleVibration();
  menu->ToggleSound();
  kits::haptics::Haptics::Get().ClearRecord();
  Menu().Resume();
  ASSERT_NE(LoseWithCountdown(), nullptr);
  EXPECT_EQ(kits::haptics::Haptics::Get().TotalCount(), 0u);
  EXPECT_EQ(kits::sound::SoundKit::Get().Count(kits::sound::Cue::LoseSting), 1u) << "the cue came";
  EXPECT_EQ(kits::sound::SoundKit::Get().GetMixer().ActiveVoices(), 0u) << "but nothing plays";

  menu->ToggleVibration();
  Communicator::Instance().Lose();
  EXPECT_EQ(kits::haptics::Haptics::Get().Count(kits::haptics::HapticType::Failure), 1u);
}

}  // namespace

namespace {

// Each tap on the graphics row moves to the next choice and round again: shown, stored and handed
// to the window at once.
TEST_F(PauseSettingsTest, TheGraphicsRowCyclesAutoLowHighAndTheWindowIsToldAtOnce) {
  Menu().Pause();
  Menu().OpenSettings();
  engine::GameObject* row = At("PauseUI/PauseOverlay/Settings/GRAPHICSToggle");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(*row->GetComponent<engine::Image>()), "AUTO");
  EXPECT_EQ(engine::DisplayOptions::Get().Graphics(), engine::GraphicsQuality::Auto);
  struct Step {
    const char* label;
    int stored;
    engine::GraphicsQuality applied;
  };
  const Step steps[] = {{"LOW", 1, engine::GraphicsQuality::Low},
                        {"HIGH", 2, engine::GraphicsQuality::High},
                        {"AUTO", 0, engine::GraphicsQuality::Auto},
                        {"LOW", 1, engine::GraphicsQuality::Low}};
  for (const Step& step : steps) {
    engine::UiSystem::Get().UpdateLayout();
    In().QueueTap(engine::UiSystem::ScreenCenter(engine::RectTransform::Of(*row)));
    Frames(2);
    EXPECT_EQ(Text(*row->GetComponent<engine::Image>()), step.label);
    EXPECT_EQ(settings::kGraphics.Get(engine::Prefs::Current()), step.stored) << step.label;
    EXPECT_EQ(engine::DisplayOptions::Get().Graphics(), step.applied) << step.label;
    EXPECT_TRUE(Menu().IsPaused()) << "the row changes the setting and nothing else";
  }
  // A value stored by another version, outside the range, reads as automatic.
  engine::Prefs::Current().SetInt(settings::kGraphics.key, 7);
  SettingsMenu::ApplyStored();
  EXPECT_EQ(engine::DisplayOptions::Get().Graphics(), engine::GraphicsQuality::Auto);
}

TEST_F(PauseSettingsTest, TheConsentRowResumesAndAsksForTheAdConsentAgain) {
  Menu().Pause();
  Menu().OpenSettings();
  auto* menu = engine::FindObjectOfType<SettingsMenu>();
  ASSERT_NE(menu, nullptr);
  engine::GameObject* row = At("PauseUI/PauseOverlay/Settings/AD CONSENTToggle");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(*row->GetComponent<engine::Image>()), "ASK AGAIN");
  auto* ads = Tamsel::Scripts::Ads::AdManager::Instance.Get();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->ConsentAskedAgain());
  engine::UiSystem::Get().UpdateLayout();
  In().QueueTap(engine::UiSystem::ScreenCenter(engine::RectTransform::Of(*row)));
  Frames(2);
  EXPECT_TRUE(ads->ConsentAskedAgain());
  EXPECT_FALSE(Menu().IsPaused()) << "resumed, so the consent window is not under the overlay";

  // A game without a consent window says so and asks nothing.
  menu->SetConsentRequest({});
  Menu().Pause();
  Menu().OpenSettings();
  EXPECT_EQ(Text(*row->GetComponent<engine::Image>()), SettingsMenu::kConsentUnavailable);
  menu->RequestConsent();
  EXPECT_TRUE(Menu().IsPaused());
}

}  // namespace
