// A key shortcut taps its element only while a player could: shown, and on top where it is.

#include <gtest/gtest.h>

#include "engine/ui/key_shortcut.h"
#include "ui_fixture.h"

using namespace uitest;
using engine::GamepadButton;
using engine::Key;

// Drives a button's key shortcut with queued key and gamepad taps and counts the clicks that come
// out. The input waits in the InputSystem until the frames that follow deliver it, and the result
// shows in both the NoticeLog and the OnClick counter. One button serves the whole test, so each
// blocking state is undone before the next is set up, and the counter has to stay at 2.
class KeyShortcutTest : public UiTest {};

TEST_F(KeyShortcutTest, AKeyTapsTheElementOnlyWhenNothingCoversIt) {
  engine::Canvas& canvas = MakeCanvas();
  auto& button = MakeElement("Buy", canvas, {0.0f, -300.0f});
  button.gameObject().AddComponent<NoticeLog>(&log);
  auto& clicks = button.gameObject().AddComponent<engine::Button>();
  int clicked = 0;
  clicks.OnClick.Subscribe(&clicked, [&] { ++clicked; });
  auto& shortcut = button.gameObject().AddComponent<engine::KeyShortcut>();
  shortcut.SetKeys({Key::Digit1, Key::Enter});
  shortcut.SetGamepadButtons({GamepadButton::West});
  // A full-screen panel later in the hierarchy, hidden for now.
  auto& cover = MakeElement("Cover", canvas, {0.0f, 0.0f}, {1080.0f, 1920.0f});
  cover.gameObject().SetActive(false);

  auto& in = engine::InputSystem::Get();
  in.QueueKeyTap(Key::Digit1);
  Frames(2);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Buy:down", "Buy:up", "Buy:click"})) << "the notices of a tap";
  in.QueueGamepadTap(GamepadButton::West);
  in.QueueKeyTap(Key::Digit2, 2);  // not its key
  Frames(4);
  EXPECT_EQ(clicked, 2);

  cover.gameObject().SetActive(true);
  in.QueueKeyTap(Key::Enter);
  Frames(2);
  EXPECT_EQ(clicked, 2) << "covered";
  cover.gameObject().SetActive(false);
  button.gameObject().SetActive(false);
  in.QueueKeyTap(Key::Enter);
  Frames(2);
  EXPECT_EQ(clicked, 2) << "hidden";
  button.gameObject().SetActive(true);
  clicks.SetInteractable(false);
  in.QueueKeyTap(Key::Enter);
  Frames(2);
  EXPECT_EQ(clicked, 2) << "greyed";
  clicks.SetInteractable(true);
  // Anchored y -1200 is pixel 480 - 600 = -120. The element is 50 pixels high, so it spans -145 to
  // -95 and no part of it is left on the screen.
  button.Rect().SetAnchoredPosition({0.0f, -1200.0f});  // slid below the screen
  in.QueueKeyTap(Key::Enter);
  Frames(2);
  EXPECT_EQ(clicked, 2) << "off the screen";
  EXPECT_EQ(engine::UiSystem::Get().ActivePressCount(), 0u) << "no press is left hanging";
}
