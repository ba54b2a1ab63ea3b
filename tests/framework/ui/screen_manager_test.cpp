// The screen manager's panels after each hub event, the level labels, the start screen's tap
// and the progress bar's fill.

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "screens_fixture.h"

namespace {

using Tamsel::Scripts::Communicator;
using Tamsel::Scripts::LevelInfoContainer;
using ScreensTest = uiflowtest::ScreensTest;

// Fires hub events at the scene built by uiflowtest::ScreensTest and checks which of the six
// panels end up active, plus the level labels, the tap to start and the progress bar. A
// table-driven test runs each event from both starting states, with On, Off and Same saying what
// it does to a panel. The other tests walk longer event sequences through
// Communicator::Instance(). Each test calls MakeScene before using a scene pointer, and where a
// stored level number matters it is written before MakeScene.
enum class After { On, Off, Same };

// One row of the event table. The positions in expected must match the order of Panels(), because
// the test pairs the two by index alone.
struct PanelCase {
  const char* name;
  std::function<void(Communicator&)> event;
  // Start screen, in-game screen, win screen, ads win screen, lose screen, ads lose screen.
  std::array<After, 6> expected;
};
// GoogleTest finds this overload by argument type and prints the row's name in failure output
// instead of the raw bytes of the struct.
void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class PanelTableTest : public uiflowtest::ScreensTest, public ::testing::WithParamInterface<PanelCase> {
 protected:
  // Must list the panels in the order of PanelCase::expected. Call it only after MakeScene, since
  // StartScreen() and InGame() dereference pointers that MakeScene sets.
  std::array<engine::GameObject*, 6> Panels() { return {&StartScreen(), &InGame(), win, adsWin, lose, adsLose}; }
};

// Short names that keep each row of the table on one line.
constexpr After On = After::On, Off = After::Off, Same = After::Same;

// With the hub's reward rule, which never picks the ad variants.
const PanelCase kPanels[] = {
    {"LevelBuilt", [](Communicator& h) { h.NextLevel(); }, {On, Same, Off, Off, Same, Same}},
    {"GameStart", [](Communicator& h) { h.StartLevel(); }, {Off, On, Same, Same, Same, Same}},
    {"Win", [](Communicator& h) { h.Win(); }, {Same, Off, On, Same, Same, Same}},
    {"Loss", [](Communicator& h) { h.Lose(); }, {Same, Off, Same, Same, On, Same}},
    {"Restart", [](Communicator& h) { h.Restart(); }, {On, Off, Off, Off, Same, Same}},
};

TEST_P(PanelTableTest, EachEventLeavesThePanelsOfTheTable) {
  const PanelCase& c = GetParam();
  MakeScene();
  Frames(1);
  // From all panels shown and from all hidden, so that "unchanged" is seen both ways.
  for (bool initially : {true, false}) {
    // Sets the panels directly, without hub events. Only the panels are reset between the two
    // rounds; the scene and the hub carry on.
    for (engine::GameObject* panel : Panels()) panel->SetActive(initially);
    c.event(Communicator::Instance());
    const auto panels = Panels();
    for (size_t i = 0; i < panels.size(); ++i) {
      // Same means the panel keeps its starting state. For LevelBuilt the lose screen is Same, so
      // it must be active in the shown round and inactive in the hidden round, while the start
      // screen is On and must be active in both.
      const bool expected = c.expected[i] == On || (c.expected[i] == Same && initially);
      EXPECT_EQ(panels[i]->ActiveSelf(), expected) << panels[i]->Name() << ", all panels first "
                                                   << (initially ? "shown" : "hidden");
    }
  }
}

// The row name becomes the test's suffix, as in
// Events/PanelTableTest.EachEventLeavesThePanelsOfTheTable/Win, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Events, PanelTableTest, ::testing::ValuesIn(kPanels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, TheAdRewardRuleSelectsTheAdVariants) {
  MakeScene();
  Frames(1);
  // Replaces the rule that chooses between plain and ad end screens with one that always picks the
  // ad variant.
  manager->Initialize([] { return true; });
  Communicator::Instance().StartLevel();
  Communicator::Instance().Win();
  EXPECT_TRUE(adsWin->ActiveSelf());
  EXPECT_FALSE(win->ActiveSelf());
  // Starts a second level so the loss is reached through the normal flow; the build on the way
  // also has to clear the ad win screen.
  Communicator::Instance().NextLevel();
  Communicator::Instance().StartLevel();
  Communicator::Instance().Lose();
  EXPECT_TRUE(adsLose->ActiveSelf());
  EXPECT_FALSE(lose->ActiveSelf());
  EXPECT_FALSE(adsWin->ActiveSelf()) << "hidden again by the level build";
}

using ScreenLabelsTest = uiflowtest::ScreensTest;

TEST_F(ScreenLabelsTest, EveryLabelShowsTheLevelNumberOnScreen) {
  // Written before the scene exists so the first labels already read it. The stored number is
  // shown without an offset: 7 gives "LEVEL 7" and a bar running from 7 to 8.
  engine::Prefs::Current().SetInt("LevelNumber", 7);
  MakeScene();
  Frames(1);
  EXPECT_EQ(startLabel->GetText(), "LEVEL 7");
  Communicator::Instance().StartLevel();
  EXPECT_EQ(inGameLabel->GetText(), "LEVEL 7");
  EXPECT_EQ(fromLabel->GetText(), "7");
  EXPECT_EQ(toLabel->GetText(), "8");
  EXPECT_EQ(fill->FillAmount(), 0.0f);

  // The win advances the record; the labels change with the next build and the next start.
  Communicator::Instance().Win();
  // The start label is checked right after the build, the in-game labels only after the next
  // start, which is when they are refreshed.
  Communicator::Instance().NextLevel();
  EXPECT_EQ(startLabel->GetText(), "LEVEL 8");
  Communicator::Instance().StartLevel();
  EXPECT_EQ(inGameLabel->GetText(), "LEVEL 8");
  EXPECT_EQ(fromLabel->GetText(), "8");
  EXPECT_EQ(toLabel->GetText(), "9");
}

// Stores no LevelNumber, so the label shows the default of 1.
TEST_F(ScreenLabelsTest, AFreshInstallReadsLevelOne) {
  MakeScene();
  Frames(1);
  EXPECT_EQ(startLabel->GetText(), "LEVEL 1");
}

TEST_F(ScreensTest, WithUIEventsOffNoPanelChangesByItself) {
  MakeScene(false);
  Frames(1);
  // Returns a copy of the six states, so the snapshot taken before the events is unaffected by
  // later changes.
  auto states = [this] {
    return std::vector<bool>{StartScreen().ActiveSelf(), InGame().ActiveSelf(), win->ActiveSelf(),
                             adsWin->ActiveSelf(), lose->ActiveSelf(), adsLose->ActiveSelf()};
  };
  const auto before = states();
  Communicator& hub = Communicator::Instance();
  hub.StartLevel();
  hub.Win();
  hub.NextLevel();
  hub.StartLevel();
  hub.Lose();
  hub.StartAgain();
  hub.Restart();
  EXPECT_EQ(states(), before);
}

TEST_F(ScreensTest, ATapAnywhereOnTheStartScreenStartsTheLevelOnce) {
  MakeScene();
  Frames(1);
  int starts = 0;
  Communicator::Instance().OnGameStart.Subscribe(&starts, [&] { ++starts; });
  // A point 3 units in from two screen edges, away from the label, so only the stretched start
  // panel can receive the tap.
  const engine::Vec2 corner(3.0f, static_cast<float>(engine::Screen::Height()) - 3.0f);
  engine::InputSystem::Get().QueueTap(corner);
  // A queued tap is handled while frames run, not inside QueueTap.
  Frames(2);
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(StartScreen().ActiveSelf());
  EXPECT_TRUE(InGame().ActiveSelf());
  EXPECT_EQ(LevelInfoContainer::PlayedLevelsCount(), 1);

  // The start screen is hidden now: a second tap starts nothing.
  engine::InputSystem::Get().QueueTap(corner);
  Frames(2);
  EXPECT_EQ(starts, 1);
}

TEST_F(ScreensTest, TheFillApproachesItsTargetWithoutOvershooting) {
  MakeScene();
  Frames(1);
  Communicator::Instance().StartLevel();
  // The fixture never hands the bar to the in-game screen, so this proves the link was made
  // without it.
  ASSERT_EQ(inGameScreen->ProgressBar.Get(), progressBar);
  manager->SetProgress(1.0f);
  // The target is taken at once; only the drawn fill lags behind.
  EXPECT_EQ(progressBar->CurrentProgress(), 1.0f);

  float last = fill->FillAmount();
  for (int frame = 0; frame < 42; ++frame) {  // 0.7 s at 60 frames a second
    Frames(1);
    // Strict growth on every frame rules out both a stall and a jump straight to the target.
    EXPECT_GT(fill->FillAmount(), last);
    last = fill->FillAmount();
  }
  // Half the way in 0.7 s fits a gap closing at about 1 per second: 1 - e^-0.7 is about 0.503.
  EXPECT_NEAR(fill->FillAmount(), 0.5f, 0.02f);
  // Ten more seconds bring the fill close to 1. Equality is allowed below because rounding may
  // reach the target exactly.
  Frames(600);
  EXPECT_LE(fill->FillAmount(), 1.0f);
  EXPECT_GT(fill->FillAmount(), 0.999f);

  // Shown again at the next start: empty, with no target.
  Communicator::Instance().Lose();
  Communicator::Instance().StartAgain();
  Communicator::Instance().StartLevel();
  EXPECT_EQ(fill->FillAmount(), 0.0f);
  // Had the old target of 1 survived the restart, half a second would have raised the fill
  // visibly.
  Frames(30);
  EXPECT_EQ(fill->FillAmount(), 0.0f) << "nothing in the game sets a target";
}

// No frame runs before the check, so Instance must already be set when the component is created.
TEST_F(ScreensTest, TheScreenManagerIsReachableOnceCreated) {
  MakeScene();
  EXPECT_EQ(Tamsel::UI::Scripts::UIManager::Instance.Get(), manager);
  Restart();
  EXPECT_EQ(Tamsel::UI::Scripts::UIManager::Instance.Get(), nullptr) << "gone with its run";
}

}  // namespace
