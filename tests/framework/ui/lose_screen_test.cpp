// The lose panels: the level label, the countdown from 10 with its ring, the restart one second
// after "0", an early close; and the message window.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/motion/tween.h"
#include "framework/flow/communicator.h"
#include "framework/ui/announcer.h"
#include "framework/ui/lose_screen.h"
#include "framework/ui/lose_screen_timer.h"
#include "screens_fixture.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::UI::Scripts::Announcer;
using Tamsel::UI::Scripts::LoseScreen;
using Tamsel::UI::Scripts::LoseScreenTimer;

// Adds a labelled and timed lose panel to the shared screens scene and follows its countdown at 60
// frames per second. MakeLosePanel comes before Lose, because opening the panel is what fills the
// label and starts the count. Restarts are seen through loader->builds, which goes up with each
// level built. The announcer test at the end stands apart, with a runtime of its own.
class LoseScreenTest : public uiflowtest::ScreensTest {
 protected:
  /// The screens scene, with the plain lose panel labelled and timed.
  void MakeLosePanel() {
    MakeScene();
    levelLabel = &Make("Level", &lose->transform()).AddComponent<engine::Text>();
    lose->AddComponent<LoseScreen>().SetCurrentLevelLabel(levelLabel);
    ring = &Make("Ring", &lose->transform()).AddComponent<engine::Image>();
    ring->SetType(engine::ImageType::Filled);
    seconds = &Make("Seconds", &lose->transform()).AddComponent<engine::Text>();
    lose->AddComponent<LoseScreenTimer>().SetParts(ring, seconds);
    Frames(1);
  }
  void Lose() {
    // A level is started first so that there is a running one to lose.
    Communicator::Instance().StartLevel();
    Communicator::Instance().Lose();
  }
  engine::Text* levelLabel = nullptr;
  engine::Image* ring = nullptr;
  engine::Text* seconds = nullptr;
};

TEST_F(LoseScreenTest, TheCountdownReadsTenToZeroAndRestartsOnceElevenSecondsAfterOpening) {
  engine::Prefs::Current().SetInt("LevelNumber", 3);
  MakeLosePanel();
  // A leftover fill of 0.3 makes sure that the full ring below comes from opening the panel.
  ring->SetFillAmount(0.3f);
  Lose();
  ASSERT_TRUE(lose->ActiveSelf());
  EXPECT_EQ(levelLabel->GetText(), "LEVEL 3");
  EXPECT_EQ(seconds->GetText(), "10");
  EXPECT_EQ(ring->FillAmount(), 1.0f) << "the first frame shows a full ring";
  // Taken after the loss, so the level already built for it is not counted as a restart.
  const int builds = loader->builds;

  // Frame by frame from the loss: the label each second, the ring's linear fill, no restart.
  for (int frame = 1; frame < 600; ++frame) {
    Frames(1);
    // Integer division holds each number for 60 frames: frame 59 still gives 10, frame 60 gives 9
    // and frame 599 gives 1.
    const int shown = 10 - frame / 60;
    ASSERT_EQ(seconds->GetText(), std::to_string(shown)) << "frame " << frame;
    ASSERT_NEAR(ring->FillAmount(), 1.0f - frame / 600.0f, 1e-3f) << "frame " << frame;
  }
  Frames(1);  // 10 s
  EXPECT_EQ(seconds->GetText(), "0");
  EXPECT_EQ(ring->FillAmount(), 0.0f) << "empty when 0 is shown";
  // 600 + 59 = 659 frames, one short of 11 s.
  Frames(59);
  EXPECT_EQ(loader->builds, builds) << "not before 11 s";
  EXPECT_TRUE(lose->ActiveSelf());
  Frames(1);  // 11 s
  EXPECT_EQ(loader->builds, builds + 1);
  EXPECT_FALSE(lose->ActiveSelf()) << "the panel closes itself";
  EXPECT_TRUE(StartScreen().ActiveSelf()) << "the same level waits for a tap";
  EXPECT_EQ(ring->FillAmount(), 1.0f);
  // 15 s is longer than a whole countdown of 11 s, so a timer still running on the closed panel
  // would restart the level again.
  Frames(900);
  EXPECT_EQ(loader->builds, builds + 1) << "exactly once";
}

TEST_F(LoseScreenTest, APanelClosedEarlyRestartsNothingAndOpensAgainFromTen) {
  MakeLosePanel();
  Lose();
  Frames(5 * 60);
  ASSERT_EQ(seconds->GetText(), "5");
  const int builds = loader->builds;
  // Hiding the panel must stop the ring's tween and refill the ring at once, before another frame
  // runs.
  lose->SetActive(false);
  EXPECT_EQ(ring->FillAmount(), 1.0f);
  EXPECT_EQ(engine::Tween::CountOf(*ring), 0);
  // Only 6 s were left until the restart, so waiting 12 s would reveal one that was still pending.
  Frames(12 * 60);
  EXPECT_EQ(loader->builds, builds);

  lose->SetActive(true);
  EXPECT_EQ(seconds->GetText(), "10");
  EXPECT_EQ(ring->FillAmount(), 1.0f);
  // The full 11 s count again from the reopening; the 5 s spent before are not carried over.
  Frames(11 * 60 - 1);
  EXPECT_EQ(loader->builds, builds);
  Frames(1);
  EXPECT_EQ(loader->builds, builds + 1) << "11 s after opening again";
}

TEST_F(LoseScreenTest, TheCountdownIsInGameTime) {
  MakeLosePanel();
  Lose();
  engine::Time::SetTimeScale(0.5);
  // 120 frames at half speed are 1 s of game time, which takes one off the label and a tenth off
  // the ring.
  Frames(2 * 60);
  EXPECT_EQ(seconds->GetText(), "9");
  EXPECT_NEAR(ring->FillAmount(), 0.9f, 1e-3f);
}

TEST(AnnouncerTest, ShowReplacesTheTextAndLeavesTheWindowOpenCloseHidesIt) {
  engine::Runtime runtime;
  engine::GameObject& holder = runtime.GetScene().CreateObject("Announcer");
  engine::GameObject& window = runtime.GetScene().CreateObject("Window", &holder.transform());
  window.SetActive(false);
  engine::Text& text = window.AddComponent<engine::Text>();
  Announcer& announcer = holder.AddComponent<Announcer>();
  announcer.SetParts(&window, &text);
  EXPECT_EQ(Announcer::Instance.Get(), &announcer);

  announcer.Show("Daily bonus!");
  EXPECT_TRUE(window.ActiveSelf());
  EXPECT_EQ(text.GetText(), "Daily bonus!");
  announcer.Show("New record");
  EXPECT_TRUE(window.ActiveSelf());
  EXPECT_EQ(text.GetText(), "New record");
  announcer.Close();
  EXPECT_FALSE(window.ActiveSelf());
  // Closing a window that is already closed must leave it closed, so Close cannot be a toggle.
  announcer.Close();
  EXPECT_FALSE(window.ActiveSelf());
}

}  // namespace
