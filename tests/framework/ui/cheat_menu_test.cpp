// The cheat menu: a burst of taps on the hidden area toggles it; the burst window is measured
// back from the latest tap and compared strictly; the watcher can be switched off.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "framework/ui/cheat_menu.h"
#include "framework/ui/cheat_menu_image.h"
#include "runtime_fixture.h"

namespace {

using Tamsel::UI::Scripts::CheatMenu;
using Tamsel::UI::Scripts::CheatMenuImage;

// Checks the tap watcher together with the menu it toggles. MakeMenu builds both by hand and wires
// their public fields; the tests then feed in invented times through RecordClick, or real taps
// through the input system. Recording only stores a time, and the watcher judges the list when a
// frame runs, so each check on the window needs a frame after the taps. The invented times are
// independent of the runtime clock, which lets a tap be placed exactly on the edge of the window.
constexpr float kWindow = CheatMenuImage::kBurstWindow;

class CheatMenuTest : public testsupport::RuntimeTest {
 protected:
  void MakeMenu(bool watcherOn = true, int clickAmount = 5) {
    engine::GameObject& root = Make("UI");
    root.AddComponent<engine::Canvas>();
    engine::GameObject& holder = Make("CheatMenu", &root.transform());
    menu = &holder.AddComponent<CheatMenu>();
    window = &Make("CheatMenuWindow", &holder.transform());
    // Starts hidden, so the first toggle opens the window and the second closes it.
    window->SetActive(false);
    menu->CheatMenuGO = window;

    engine::GameObject& area = Make("CheatMenuTap", &root.transform());
    auto& rect = engine::RectTransform::Of(area);
    rect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({160.0f, 160.0f});
    // The offset is half of the 160 size, so with a centred pivot the square fills the top-right
    // corner exactly.
    rect.SetAnchoredPosition({-80.0f, -80.0f});
    // Fully transparent, yet it must still receive taps, as the last test shows.
    area.AddComponent<engine::Image>().SetAlpha(0.0f);
    tap = &area.AddComponent<CheatMenuImage>();
    tap->_activateCheatMenu = watcherOn;
    tap->_clickAmount = clickAmount;
    tap->_cheatMenu = menu;
  }
  /// Records taps at these times (seconds) and lets the watcher look once.
  void Taps(std::initializer_list<float> times) {
    // All the times are recorded before the single frame, so the watcher sees them as one list.
    for (float t : times) tap->RecordClick(t);
    Frames(1);
  }

  CheatMenu* menu = nullptr;
  engine::GameObject* window = nullptr;
  CheatMenuImage* tap = nullptr;
};

TEST_F(CheatMenuTest, ActivateTogglesTheWindowAndTheSceneInstanceIsFound) {
  MakeMenu();
  EXPECT_EQ(&CheatMenu::Instance(), menu);
  EXPECT_FALSE(menu->IsActive());
  menu->Activate();
  EXPECT_TRUE(window->ActiveSelf());
  menu->Activate();
  EXPECT_FALSE(window->ActiveSelf());
  EXPECT_FALSE(menu->IsActive());
}

struct BurstCase {
  const char* name;
  std::vector<float> taps;  // seconds, in the order tapped
  bool opens;
  std::vector<float> kept;  // what stays recorded afterwards
};
void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.name; }

class BurstTest : public CheatMenuTest, public ::testing::WithParamInterface<BurstCase> {};

// With a window of 1.5 s and a latest tap at 11.49, the limit is 9.99 and the tap at 10.0 counts.
// With the latest at 11.5 the limit is 10.0 itself, so that tap is dropped and four remain. In the
// slow case the gap of 2 s exceeds the window, which leaves only the last tap.
const BurstCase kBursts[] = {
    {"FiveQuickTaps", {10.0f, 10.2f, 10.4f, 10.6f, 10.8f}, true, {}},
    {"FiveWithinTheWindow", {10.0f, 10.5f, 11.0f, 11.25f, 11.49f}, true, {}},
    {"FirstExactlyOneWindowBefore", {10.0f, 10.5f, 11.0f, 11.25f, 10.0f + kWindow}, false,
     {10.5f, 11.0f, 11.25f, 10.0f + kWindow}},
    {"OneShort", {10.0f, 10.1f, 10.2f, 10.3f}, false, {10.0f, 10.1f, 10.2f, 10.3f}},
    {"SlowTaps", {10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f}, false, {20.0f}},
    {"SixQuickTaps", {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}, true, {}},
};

TEST_P(BurstTest, TheTapsOfABurstLieStrictlyWithinTheWindowOfTheLatest) {
  const BurstCase& c = GetParam();
  MakeMenu();
  Frames(1);
  // Six quick taps arrive before the watcher looks, so they make one toggle and the whole list is
  // emptied, with no sixth tap left over.
  for (float t : c.taps) tap->RecordClick(t);
  Frames(1);
  EXPECT_EQ(window->ActiveSelf(), c.opens);
  EXPECT_EQ(tap->ClickTimes(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Bursts, BurstTest, ::testing::ValuesIn(kBursts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheatMenuTest, TapsOneShortCountAgainOnlyIfTheyLieWithinTheWindowOfALaterTap) {
  MakeMenu();
  Frames(1);
  Taps({10.0f, 10.1f, 10.2f, 10.3f});
  EXPECT_FALSE(window->ActiveSelf());
  Frames(30);
  EXPECT_EQ(tap->ClickTimes().size(), 4u) << "no newer tap, nothing dropped, however long it waits";
  // 11.4 - 10.0 is 1.4, under the window, so the four old taps and this one make five.
  Taps({11.4f});
  EXPECT_TRUE(window->ActiveSelf()) << "all four lie within 1.5 s before 11.4";

  Taps({20.0f, 20.1f, 20.2f, 20.3f});
  // 21.55 - 20.0 is 1.55 and too long, but 21.55 - 20.1 is 1.45. Four taps remain, and the window
  // stays open from the first burst.
  Taps({21.55f});
  EXPECT_TRUE(window->ActiveSelf()) << "20.0 is too old for 21.55: four taps do not toggle";
  EXPECT_EQ(tap->ClickTimes(), (std::vector<float>{20.1f, 20.2f, 20.3f, 21.55f}));
}

TEST_F(CheatMenuTest, EachBurstTogglesAndATapRightAfterOneStartsAfresh) {
  MakeMenu();
  Frames(1);
  Taps({1.0f, 1.1f, 1.2f, 1.3f, 1.4f});
  EXPECT_TRUE(window->ActiveSelf());
  EXPECT_TRUE(tap->ClickTimes().empty()) << "emptied on the toggle";
  Taps({1.5f});
  EXPECT_TRUE(window->ActiveSelf());
  // The tap at 1.5 was kept, so these four complete a second set of five.
  Taps({1.6f, 1.7f, 1.8f, 1.9f});
  EXPECT_FALSE(window->ActiveSelf()) << "the second burst closes it";
}

TEST_F(CheatMenuTest, WithTheWatcherOffNoBurstOpensTheMenu) {
  MakeMenu(false);
  Frames(1);
  // Ten taps would be enough for a toggle; with the watcher off the list is neither judged nor
  // shortened.
  Taps({1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f});
  Frames(10);
  EXPECT_FALSE(window->ActiveSelf());
  EXPECT_EQ(tap->ClickTimes().size(), 10u) << "taps are still recorded";
}

TEST_F(CheatMenuTest, RealTapsOnTheHiddenAreaOpenTheMenu) {
  // An amount of 4 instead of the usual 5 shows that the burst size is taken from the field.
  MakeMenu(true, 4);
  Frames(1);
  const engine::Vec2 corner = engine::UiSystem::ScreenCenter(engine::RectTransform::Of(tap->gameObject()));
  ASSERT_GT(corner.x, engine::Screen::Width() * 0.75f) << "top-right corner";
  for (int i = 0; i < 4; ++i) {
    engine::InputSystem::Get().QueueTap(corner);
    // Three frames per tap make twelve in all, about 0.2 s at 60 frames per second, well inside
    // the window.
    Frames(3);
  }
  EXPECT_TRUE(window->ActiveSelf());
  // A tap elsewhere is not the area's.
  engine::InputSystem::Get().QueueTap({10.0f, 10.0f});
  // The toggle emptied the list, so a recorded tap from elsewhere would show up here.
  Frames(2);
  EXPECT_TRUE(tap->ClickTimes().empty());
}

}  // namespace
