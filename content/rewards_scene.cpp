/*
 * Creates the end screens, wallet, coin spawner, leaderboards, message window and cheat menu as
 * rects under one canvas, drawn by an orthographic camera of its own. Each helper lays out objects
 * with Element or Stretched, dresses them with Picture, Label and MakeButton, then hands the
 * pieces to a component that runs them. Clicks travel from a button through a small lambda to that
 * component, found by handle or through its shared instance. End screens, boards and pop-up
 * windows are left inactive until something shows them. Creation order sets what covers what, so
 * the calls in AddRewardsInterface cannot be shuffled freely.
 */
#include "content/rewards_scene.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/view/camera.h"
#include "framework/ads/ad_manager.h"
#include "framework/flow/communicator.h"
#include "framework/ui/announcer.h"
#include "framework/ui/cheat_menu.h"
#include "framework/ui/cheat_menu_image.h"
#include "framework/ui/coin.h"
#include "framework/ui/coins_spawner.h"
#include "framework/ui/leader_board.h"
#include "framework/ui/leader_board_item.h"
#include "framework/ui/lose_screen.h"
#include "framework/ui/lose_screen_timer.h"
#include "framework/ui/money.h"
#include "framework/ui/small_leader_board_item.h"
#include "framework/ui/small_leaderboard.h"
#include "framework/ui/ui_manager.h"
#include "framework/ui/win_screen.h"

// Index of the interface's parts, in draw order (later is on top):
//   1. the UI camera and its canvas (world units: the screen is 10 tall, centred on x = 0, which
//      the win screen's rising label, the coins' first leg and the leaderboard slides rely on)
//   2. the win screens (plain and ad variant) and the lose screens (plain with the countdown,
//      ad variant with a retry button), handed to the screen manager
//   3. the wallet and the coin spawner with the coin template
//   4. the leaderboards (hidden) and the message window
//   5. the cheat menu's tap area and window

namespace content {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
namespace UIS = Tamsel::UI::Scripts;
namespace Coins = Tamsel::UI::Scripts::CoinsBehaviour;

// Layout units of the canvas. When the window has this 9:16 shape, 1920 units fill the camera's 10
// world units of height, so one world unit is 192 layout units.
constexpr Vec2 kReference{1080.0f, 1920.0f};
// Half the visible height, as usual for an orthographic camera: 5 gives a view 10 units tall.
constexpr float kUiCameraSize = 5.0f;
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
const Vec4 kDim{0.02f, 0.05f, 0.1f, 0.75f};
const Vec4 kPanel{0.1f, 0.12f, 0.16f, 0.92f};
const Vec4 kGreen{0.3f, 0.72f, 0.3f, 1.0f};
const Vec4 kBlue{0.25f, 0.5f, 0.85f, 1.0f};
const Vec4 kRed{0.75f, 0.22f, 0.2f, 1.0f};
// Zero alpha hides a graphic but does not stop it from catching the pointer; NO, THANKS and the
// cheat tap area are built on that.
const Vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
// Leaderboard rows: every other player's, and the local player's.
const Vec4 kRow{0.16f, 0.2f, 0.28f, 0.95f};
const Vec4 kPlayerRow{0.2f, 0.52f, 0.36f, 0.98f};

// --- Building blocks -----------------------------------------------------------------------

/// A child rect anchored at `anchor` of its parent, `size` units, `offset` from the anchor.
GameObject& Element(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size,
                    Vec2 offset = {0.0f, 0.0f}) {
  // With both anchors on the same point the rect does not stretch, so the size delta is its full
  // size. The pivot is not set here and keeps the value a new rect starts with.
  GameObject& object = scene.CreateObject(name, &parent.transform());
  auto& rect = engine::RectTransform::Of(object);
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(offset);
  return object;
}

// A child that covers its parent and follows its size, used for full-screen layers and for
// captions that fill a button.
GameObject& Stretched(engine::Scene& scene, const std::string& name, GameObject& parent) {
  GameObject& object = scene.CreateObject(name, &parent.transform());
  engine::RectTransform::Of(object).Stretch();
  return object;
}

engine::Text& Label(GameObject& object, int fontSize, const std::string& text, Vec4 color = kWhite) {
  auto& label = object.AddComponent<engine::Text>();
  label.SetFontSize(fontSize);
  label.SetText(text);
  label.SetColor(color);
  // Text does not catch the pointer, so a caption lying over a button lets the press reach the
  // button's picture.
  label.SetRaycastTarget(false);
  return label;
}

// Ignores the pointer unless asked, so decoration cannot swallow presses. Backgrounds that must
// shield what lies behind them, and button faces, pass true for `catchesPointer`.
engine::Image& Picture(GameObject& object, Vec4 color, const std::string& sprite = "", bool catchesPointer = false) {
  auto& image = object.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetSprite(sprite);
  image.SetRaycastTarget(catchesPointer);
  return image;
}

engine::Button& MakeButton(engine::Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size,
                           Vec2 offset, Vec4 color, const std::string& caption, int fontSize = 56) {
  GameObject& object = Element(scene, name, parent, anchor, size, offset);
  // The picture is the button's hit area and has to catch the pointer, even when its colour is
  // kClear and nothing is seen.
  Picture(object, color, "square", true);
  auto& button = object.AddComponent<engine::Button>();
  GameObject& text = Stretched(scene, "Caption", object);
  Label(text, fontSize, caption);
  return button;
}

/// Binds `action` to a click on `button`; it is dropped with the button.
void OnClick(engine::Button& button, std::function<void()> action) {
  button.OnClick.Subscribe(&button, std::move(action), &button);
}

// --- 2. End screens ------------------------------------------------------------------------

GameObject& AddWinScreen(engine::Scene& scene, GameObject& root, const std::string& name, bool adVariant) {
  // Both variants offer the doubled claim and differ only in the second button: the ad variant
  // calls Claim(false), the plain one NoThanks. The screen is switched off before its parts and
  // component are added, so it does not wake half built.
  GameObject& screen = Stretched(scene, name, root);
  screen.SetActive(false);  // shown by the screen manager on a win
  Picture(screen, kDim, "", true);  // the level behind stays untouchable
  Label(Element(scene, "Title", screen, {0.5f, 0.8f}, {1000.0f, 140.0f}), 96, "LEVEL COMPLETE", kGold);
  // Left empty, like the reward label below; both are handed to the WinScreen through SetParts at
  // the end.
  engine::Text& level = Label(Element(scene, "Level", screen, {0.5f, 0.88f}, {800.0f, 100.0f}), 64, "");
  Picture(Element(scene, "RewardCoin", screen, {0.5f, 0.62f}, {130.0f, 130.0f}, {-190.0f, 0.0f}), kGold, "coin");
  engine::Text& reward = Label(Element(scene, "Reward", screen, {0.5f, 0.62f}, {420.0f, 170.0f}, {40.0f, 0.0f}), 130, "");
  engine::Text& hint = Label(Element(scene, "Hint", screen, {0.5f, 0.5f}, {900.0f, 80.0f}), 44, "WATCH A VIDEO FOR x2 COINS");

  auto& screenComponent = screen.AddComponent<UIS::WinScreen>();
  // The click lambdas keep this handle instead of a reference and test it on each click, so a
  // click that finds no screen does nothing.
  const engine::Handle<UIS::WinScreen> win(&screenComponent);
  // The leading spaces push the text to the right, away from the video picture at the button's
  // left edge.
  engine::Button& doubled = MakeButton(scene, "ClaimX2", screen, {0.5f, 0.38f}, {560.0f, 160.0f}, {0.0f, 0.0f}, kGreen, "  x2");
  Picture(Element(scene, "Video", doubled.gameObject(), {0.0f, 0.5f}, {90.0f, 90.0f}, {100.0f, 0.0f}), kWhite, "video");
  OnClick(doubled, [win] {
    if (auto* w = win.Get()) w->Claim(true);
  });
  // Points to whichever second button gets built, so that the shortcut and SetParts below need no
  // branch of their own. Both branches set it before it is used.
  engine::Button* other = nullptr;
  if (adVariant) {
    other = &MakeButton(scene, "Claim", screen, {0.5f, 0.27f}, {420.0f, 120.0f}, {0.0f, 0.0f}, kBlue, "CLAIM");
    OnClick(*other, [win] {
      if (auto* w = win.Get()) w->Claim(false);
    });
  } else {
    other = &MakeButton(scene, "NoThanks", screen, {0.5f, 0.27f}, {420.0f, 100.0f}, {0.0f, 0.0f}, kClear, "NO, THANKS", 44);
    OnClick(*other, [win] {
      if (auto* w = win.Get()) w->NoThanks();
    });
  }
  // The plain claim from the keyboard and the gamepad's bottom face button.
  auto& shortcut = other->gameObject().AddComponent<engine::KeyShortcut>();
  // The keys sit on the second button, not on the doubled one, so pressing Space or Enter in a
  // hurry does not ask for the video.
  shortcut.SetKeys({engine::Key::Space, engine::Key::Enter});
  shortcut.SetGamepadButtons({engine::GamepadButton::South});
  // The doubled button goes first in the list and the plain one second, in both variants.
  screenComponent.SetParts(&level, &reward, {&doubled, other}, {&hint});
  return screen;
}

// The two variants leave the screen in different ways: with the timer there is no button and
// LoseScreenTimer gets the ring and the number, while without it the player has to press RETRY.
GameObject& AddLoseScreen(engine::Scene& scene, GameObject& root, const std::string& name, bool withTimer) {
  GameObject& screen = Stretched(scene, name, root);
  screen.SetActive(false);  // shown by the screen manager on a loss; it closes itself
  Picture(screen, {0.12f, 0.03f, 0.03f, 0.75f}, "", true);
  Label(Element(scene, "Title", screen, {0.5f, 0.78f}, {1000.0f, 140.0f}), 96, "LEVEL FAILED", {1.0f, 0.45f, 0.4f, 1.0f});
  engine::Text& level = Label(Element(scene, "Level", screen, {0.5f, 0.87f}, {800.0f, 100.0f}), 64, "");
  screen.AddComponent<UIS::LoseScreen>().SetCurrentLevelLabel(&level);
  if (withTimer) {
    GameObject& ringObject = Element(scene, "CountDownCircle", screen, {0.5f, 0.52f}, {340.0f, 340.0f});
    engine::Image& ring = Picture(ringObject, kWhite, "ring");
    // Filled with a radial sweep, the ring can show a fraction of its circle, which is how it
    // serves as a countdown.
    ring.SetType(engine::ImageType::Filled);
    ring.SetFillMethod(engine::FillMethod::Radial360);
    ring.SetFillOrigin(2);  // the sweep starts at the top
    // A child of the ring, so the number stays centred on it if the ring is moved or resized. The
    // "10" is only the text it starts with.
    engine::Text& seconds = Label(Stretched(scene, "CountDownText", ringObject), 140, "10");
    Label(Element(scene, "Hint", screen, {0.5f, 0.34f}, {900.0f, 80.0f}), 44, "TRY AGAIN IN A MOMENT");
    screen.AddComponent<UIS::LoseScreenTimer>().SetParts(&ring, &seconds);
  } else {
    engine::Button& retry = MakeButton(scene, "Retry", screen, {0.5f, 0.4f}, {460.0f, 150.0f}, {0.0f, 0.0f}, kBlue, "RETRY");
    const engine::Handle<GameObject> panel(&screen);
    OnClick(retry, [panel] {
      // The restart is requested first and the panel looked up afterwards, so if the restart has
      // removed the panel there is simply nothing left to hide.
      Tamsel::Scripts::Communicator::Instance().StartAgain();
      if (GameObject* p = panel.Get()) p->SetActive(false);
    });
  }
  return screen;
}

// --- 3. Wallet and coins -------------------------------------------------------------------

engine::Prefab CoinPrefab() {
  return engine::Prefab("Coin", [](GameObject& root) {
    auto& rect = engine::RectTransform::Of(root);
    // The same 84 by 84 as the wallet's coin icon, so a coin matches the icon it lands on.
    rect.SetSizeDelta({84.0f, 84.0f});
    Picture(root, kGold, "coin");
    root.AddComponent<Coins::Coin>();
  });
}

/// The wallet in the top-left corner; returns its coin icon, where the coins land.
GameObject& AddWallet(engine::Scene& scene, GameObject& root) {
  GameObject& wallet = Element(scene, "Money", root, {0.0f, 1.0f}, {300.0f, 104.0f}, {180.0f, -70.0f});
  wallet.SetActive(false);  // the balance is shown when it wakes: the label goes first
  Picture(wallet, {0.05f, 0.07f, 0.1f, 0.6f});
  GameObject& icon = Element(scene, "WalletCoin", wallet, {0.0f, 0.5f}, {84.0f, 84.0f}, {56.0f, 0.0f});
  Picture(icon, kGold, "coin");
  engine::Text& amount = Label(Element(scene, "MoneyText", wallet, {0.5f, 0.5f}, {190.0f, 90.0f}, {44.0f, 0.0f}), 60, "0");
  // The label and the icon are both handed over while the wallet is inactive; switching it on
  // earlier would wake Money without a label to write to.
  auto& money = wallet.AddComponent<Coins::Money>();
  money.SetMoneyText(&amount);
  money.SetCoinImage(&icon);
  wallet.SetActive(true);
  return icon;
}

void AddCoinsSpawner(engine::Scene& scene, GameObject& root, GameObject& walletCoin) {
  GameObject& spawner = Stretched(scene, "CoinsSpawner", root);
  // An empty rect that only marks a place, 120 units above the centre of the screen; it has no
  // picture and is never seen.
  GameObject& start = Element(scene, "CoinStartPosition", spawner, {0.5f, 0.5f}, {10.0f, 10.0f}, {0.0f, 120.0f});
  spawner.AddComponent<Coins::CoinsSpawner>().SetParts(CoinPrefab(), &walletCoin, &start);
}

// --- 4. Leaderboards and the message window ------------------------------------------------

void AddLeaderBoard(engine::Scene& scene, GameObject& root) {
  // Rows hang from the panel's top edge at a pitch of 150: the first sits at -90, the eighth at
  // -90 - 7 * 150 = -1140. At 136 tall they leave gaps of 14, so more rows would need a taller
  // panel than 1300.
  constexpr int kRows = 8;
  GameObject& panel = Element(scene, "LeaderBoard", root, {0.5f, 0.5f}, {900.0f, 1300.0f});
  panel.SetActive(false);
  std::vector<UIS::LeaderBoardItem*> rows;
  for (int i = 0; i < kRows; ++i) {
    GameObject& row = Element(scene, "Row" + std::to_string(i + 1), panel, {0.5f, 1.0f}, {840.0f, 136.0f},
                              {0.0f, -90.0f - 150.0f * static_cast<float>(i)});
    Picture(row, kRow, "rect_row");
    // Only the first three rows get a glow and a big number. The other five pass null for both to
    // SetParts, so LeaderBoardItem has to cope with their absence.
    GameObject* glow = nullptr;
    GameObject* bigNumber = nullptr;
    if (i < 3) {
      glow = &Element(scene, "Glow", row, {0.0f, 0.5f}, {170.0f, 170.0f}, {80.0f, 0.0f});
      Picture(*glow, {1.0f, 0.9f, 0.4f, 0.6f}, "star");
      glow->SetActive(false);
      bigNumber = &Element(scene, "BigNumber", row, {0.0f, 0.5f}, {130.0f, 130.0f}, {80.0f, 0.0f});
      Label(*bigNumber, 100, std::to_string(i + 1), kGold);
      // Starts hidden because it occupies the same spot as the ordinary place number created
      // below.
      bigNumber->SetActive(false);
    }
    engine::Text& place = Label(Element(scene, "PlaceNumber", row, {0.0f, 0.5f}, {120.0f, 110.0f}, {80.0f, 0.0f}), 60,
                                std::to_string(i + 1));
    engine::Text& name = Label(Element(scene, "Name", row, {0.5f, 0.5f}, {420.0f, 100.0f}, {-30.0f, 0.0f}), 54, "");
    engine::Text& score = Label(Element(scene, "Score", row, {1.0f, 0.5f}, {220.0f, 100.0f}, {-130.0f, 0.0f}), 54, "", kGold);
    auto& item = row.AddComponent<UIS::LeaderBoardItem>();
    item.SetParts(&name, &score, glow, bigNumber, &place);
    rows.push_back(&item);
  }
  // The local player's row in a colour of its own: the two sprites draw as the same shape.
  panel.AddComponent<UIS::LeaderBoard>().SetParts({{"rect_player", kPlayerRow}, {"rect_row", kRow}}, rows);
  engine::Button& close =
      MakeButton(scene, "Close", panel, {0.5f, 0.0f}, {300.0f, 100.0f}, {0.0f, -60.0f}, kRed, "CLOSE", 44);
  // The board closes through the cheat menu's toggle, the same call its menu entry makes. The menu
  // is looked up at the click, so nothing is held here.
  OnClick(close, [] { UIS::CheatMenu::Instance().ToggleLeaderBoard(); });
}

// Built like the large board but with names only. The panel has no picture and its rows ignore the
// pointer, so only the Close button takes presses; those beside it go to whatever lies behind.
void AddSmallLeaderboard(engine::Scene& scene, GameObject& root) {
  constexpr int kRows = 6;
  GameObject& panel = Element(scene, "SmallLeaderboard", root, {0.5f, 0.5f}, {640.0f, 760.0f}, {0.0f, 200.0f});
  panel.SetActive(false);
  std::vector<UIS::SmallLeaderBoardItem*> rows;
  for (int i = 0; i < kRows; ++i) {
    GameObject& row = Element(scene, "Row" + std::to_string(i + 1), panel, {0.5f, 1.0f}, {560.0f, 100.0f},
                              {0.0f, -70.0f - 120.0f * static_cast<float>(i)});
    // Lets the row's background and its name be faded as one, without touching each colour.
    row.AddComponent<engine::CanvasGroup>();
    Picture(row, {0.16f, 0.2f, 0.28f, 0.95f}, "rect_row");
    engine::Text& name = Label(Stretched(scene, "Name", row), 50, "");
    auto& item = row.AddComponent<UIS::SmallLeaderBoardItem>();
    item.SetNameLabel(&name);
    rows.push_back(&item);
  }
  panel.AddComponent<UIS::SmallLeaderboard>().SetItems(rows);
  engine::Button& close =
      MakeButton(scene, "Close", panel, {0.5f, 0.0f}, {300.0f, 100.0f}, {0.0f, -60.0f}, kRed, "CLOSE", 44);
  OnClick(close, [] { UIS::CheatMenu::Instance().ToggleSmallLeaderboard(); });
}

// The component sits on the holder, which stays active, and only the window inside is switched
// off. Putting it on the window would make it sleep whenever no message is shown.
void AddAnnouncer(engine::Scene& scene, GameObject& root) {
  GameObject& holder = Stretched(scene, "Announcer", root);
  GameObject& window = Element(scene, "AnnouncerWindow", holder, {0.5f, 0.5f}, {820.0f, 460.0f});
  window.SetActive(false);
  Picture(window, kPanel, "square", true);
  engine::Text& text = Label(Element(scene, "Text", window, {0.5f, 0.62f}, {760.0f, 220.0f}), 52, "");
  auto& announcer = holder.AddComponent<UIS::Announcer>();
  announcer.SetParts(&window, &text);
  engine::Button& ok = MakeButton(scene, "Ok", window, {0.5f, 0.2f}, {260.0f, 110.0f}, {0.0f, 0.0f}, kBlue, "OK");
  const engine::Handle<UIS::Announcer> handle(&announcer);
  OnClick(ok, [handle] {
    if (auto* a = handle.Get()) a->Close();
  });
}

// --- 5. Cheat menu -------------------------------------------------------------------------

void AddCheatMenu(engine::Scene& scene, GameObject& root) {
  // Split like the announcer: the menu component lives on an active holder and shows or hides the
  // window below it.
  GameObject& holder = Stretched(scene, "CheatMenu", root);
  auto& menu = holder.AddComponent<UIS::CheatMenu>();

  GameObject& window = Element(scene, "CheatMenuWindow", holder, {0.5f, 0.5f}, {760.0f, 1320.0f});
  window.SetActive(false);
  menu.CheatMenuGO = &window;
  Picture(window, kPanel, "square", true);
  Label(Element(scene, "Title", window, {0.5f, 1.0f}, {700.0f, 110.0f}, {0.0f, -80.0f}), 64, "CHEATS", kGold);

  using Action = std::function<void()>;
  const engine::Handle<UIS::CheatMenu> menuHandle(&menu);
  // Caption and action of each button, from top to bottom. Position and name follow from the
  // index, so an entry can be inserted without other changes, provided CLOSE stays last to keep
  // its red colour.
  const std::vector<std::pair<std::string, Action>> cheats = {
      {"+5 COINS",
       [] {
         // The wallet is looked up at the click and not when the menu is built; if there is none,
         // the cheat does nothing.
         if (auto* money = Coins::Money::Instance.Get()) money->TestAddMoney();
       }},
      {"+ PENDING REWARD",
       [] {
         if (auto* money = Coins::Money::Instance.Get()) money->TestVirtualAddMoney();
       }},
      {"WIN LEVEL",
       [menuHandle] {
         if (auto* m = menuHandle.Get()) m->WinLevel();
       }},
      {"LOSE LEVEL",
       [menuHandle] {
         if (auto* m = menuHandle.Get()) m->LoseLevel();
       }},
      {"LEADERBOARD",
       [menuHandle] {
         if (auto* m = menuHandle.Get()) m->ToggleLeaderBoard();
       }},
      {"SMALL LEADERBOARD",
       [menuHandle] {
         if (auto* m = menuHandle.Get()) m->ToggleSmallLeaderboard();
       }},
      // Forgets the stored consent (from the next run) and puts the question again at once.
      {"AD CONSENT",
       [] {
         if (auto* ads = Tamsel::Scripts::Ads::AdManager::Instance.Get()) ads->ReviewConsent();
       }},
      {"CLOSE",
       [menuHandle] {
         // CLOSE goes through Activate, so despite its name that method also has to handle a
         // window that is already open.
         if (auto* m = menuHandle.Get()) m->Activate();
       }},
  };
  // The pitch is 135 for buttons 110 tall: the first is at -220 and the eighth at -220 - 7 * 135 =
  // -1165, within the window's 1320. Two more entries would run past its lower edge.
  for (size_t i = 0; i < cheats.size(); ++i) {
    engine::Button& button = MakeButton(scene, "Cheat" + std::to_string(i + 1), window, {0.5f, 1.0f}, {600.0f, 110.0f},
                                        {0.0f, -220.0f - 135.0f * static_cast<float>(i)},
                                        i + 1 == cheats.size() ? kRed : kBlue, cheats[i].first, 48);
    // The action is copied into the subscription, so it outlives the local `cheats` list.
    OnClick(button, cheats[i].second);
  }
}

// The hidden tap area in the top-right corner, above everything else.
void AddCheatMenuTap(engine::Scene& scene, GameObject& root) {
  GameObject& tap = Element(scene, "CheatMenuTap", root, {1.0f, 1.0f}, {160.0f, 160.0f}, {-80.0f, -80.0f});
  // Fully transparent but catching the pointer, which is what makes an unseen area tappable.
  Picture(tap, kClear, "", true);
  // The menu is fetched now and not at the tap, so this relies on AddCheatMenu having run before.
  tap.AddComponent<UIS::CheatMenuImage>()._cheatMenu = &UIS::CheatMenu::Instance();
}

}  // namespace

// Expects the screen manager to be in the scene already, because the end screens are handed over
// once, during this call.
void AddRewardsInterface(engine::Scene& scene) {
  // 1. The UI camera sees only the interface; it stays away from the levels.
  GameObject& cameraObject = scene.CreateObject("UI Camera");
  // No layer mask is set, so distance does the separating: the view covers heights -1005 to -995,
  // far below the levels. Moving it back near zero would let level objects into the picture.
  cameraObject.transform().SetPosition({0.0f, -1000.0f, 0.0f});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.SetOrthographic(true);
  camera.SetOrthographicSize(kUiCameraSize);
  camera.SetClipPlanes(0.1f, 100.0f);

  GameObject& root = scene.CreateObject("RewardsUI");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.SetRenderMode(engine::CanvasRenderMode::ScreenSpaceCamera);
  canvas.SetWorldCamera(&camera);
  // Has to lie between the clip planes set above, 0.1 and 100, or the whole canvas would be cut
  // away.
  canvas.SetPlaneDistance(10.0f);
  canvas.SetReferenceResolution(kReference);
  canvas.SetScaleMode(engine::CanvasScaleMode::Fit);  // never cut off, whatever the window's shape

  // 2.
  GameObject& win = AddWinScreen(scene, root, "WinScreen", false);
  GameObject& adsWin = AddWinScreen(scene, root, "AdsWinScreen", true);
  GameObject& lose = AddLoseScreen(scene, root, "LoseScreen", true);
  GameObject& adsLose = AddLoseScreen(scene, root, "AdsLoseScreen", false);
  // A missing manager is not fatal: a warning is logged and the rest of the interface is still
  // built, but these four screens then have no one to show them.
  if (auto* screens = scene.FindObjectOfType<UIS::UIManager>(true))
    screens->SetEndScreens(&win, &adsWin, &lose, &adsLose);
  else
    engine::Log::Warning("rewards interface: no screen manager to hand the end screens to");

  // 3.
  GameObject& walletCoin = AddWallet(scene, root);
  // Wallet and coins come after the end screens, so they draw above the dimmed background and the
  // flight stays visible during a win.
  AddCoinsSpawner(scene, root, walletCoin);

  // 5, then 4: the leaderboards the cheats open lie above the cheat menu.
  AddCheatMenu(scene, root);
  AddLeaderBoard(scene, root);
  AddSmallLeaderboard(scene, root);
  AddAnnouncer(scene, root);
  // Added last so that no window or end screen lies over it; the corner can still be tapped while
  // one of them is open.
  AddCheatMenuTap(scene, root);
}

}  // namespace content
