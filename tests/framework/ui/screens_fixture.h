/*
 * Builds the interface on top of the flow scene for tests that need panels, labels and a progress
 * bar. MakeScene creates the hub first, then the screen manager and its panels under one canvas
 * root, and wires the parts together through setters. Pointers to those parts stay in the fixture
 * for tests and derived fixtures to use. Only the start screen begins active.
 */
#pragma once
// The flow scene of the flow tests plus an interface root: the screen manager, the start screen
// (covering the screen), the in-game screen with its progress bar, and four end screens.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ui/in_game_screen.h"
#include "framework/ui/progress_bar.h"
#include "framework/ui/tap_to_start.h"
#include "framework/ui/ui_manager.h"
#include "tests/framework/flow/flow_fixture.h"

namespace uiflowtest {

class ScreensTest : public flowtest::FlowTest {
 protected:
  /// The hub, then the interface, as the game scene orders them. Runs no frame.
  void MakeScene(bool enableUIEvents = true) {
    // The hub must exist before the interface, whose components work with its events.
    MakeHub();
    engine::GameObject& root = Make("UI");
    root.AddComponent<engine::Canvas>();
    manager = &root.AddComponent<Tamsel::UI::Scripts::UIManager>();
    // Set after AddComponent returns, so the manager must not depend on this flag while it is
    // being added.
    manager->EnableUIEvents = enableUIEvents;

    engine::GameObject& start = Make("TapToStart", &root.transform());
    engine::RectTransform::Of(start).Stretch();
    // Invisible, but still a raycast target over the whole screen, which is what lets a tap
    // anywhere start the level.
    start.AddComponent<engine::Image>().SetAlpha(0.0f);
    tapToStart = &start.AddComponent<Tamsel::UI::Scripts::TapToStart>();
    startLabel = &Make("LevelNumber", &start.transform()).AddComponent<engine::Text>();
    tapToStart->SetLevelNumberLabel(startLabel);

    engine::GameObject& inGame = Make("InGameScreen", &root.transform());
    // Kept inactive while it is built, so its labels and bar are all in place before the screen is
    // first shown.
    inGame.SetActive(false);
    engine::RectTransform::Of(inGame).Stretch();
    inGameScreen = &inGame.AddComponent<Tamsel::UI::Scripts::InGameScreen>();
    inGameLabel = &Make("CurrentLevel", &inGame.transform()).AddComponent<engine::Text>();
    inGameScreen->SetCurrentLevelLabel(inGameLabel);
    engine::GameObject& bar = Make("ProgressBar", &inGame.transform());
    progressBar = &bar.AddComponent<Tamsel::UI::Scripts::ProgressBar>();
    fill = &Make("Fill", &bar.transform()).AddComponent<engine::Image>();
    fill->SetType(engine::ImageType::Filled);
    fill->SetRaycastTarget(false);
    fromLabel = &Make("FromLevel", &bar.transform()).AddComponent<engine::Text>();
    toLabel = &Make("ToLevel", &bar.transform()).AddComponent<engine::Text>();
    // The lower level label goes before the higher one; both are Text pointers, so a swap would
    // still compile.
    progressBar->SetParts(fill, fromLabel, toLabel);

    win = &EndScreen("WinScreen", root);
    adsWin = &EndScreen("AdsWinScreen", root);
    lose = &EndScreen("LoseScreen", root);
    adsLose = &EndScreen("AdsLoseScreen", root);
    // The four arguments share one type, so the compiler cannot catch a wrong order: plain win, ad
    // win, plain lose, ad lose.
    manager->SetEndScreens(win, adsWin, lose, adsLose);
  }

  // Makes a bare, hidden panel with no behaviour of its own. Derived fixtures can add content to
  // it later, as the rewards fixture does with win.
  engine::GameObject& EndScreen(const std::string& name, engine::GameObject& root) {
    engine::GameObject& screen = Make(name, &root.transform());
    screen.SetActive(false);
    return screen;
  }

  // Valid only after MakeScene; before that tapToStart is null.
  engine::GameObject& StartScreen() const { return tapToStart->gameObject(); }
  engine::GameObject& InGame() const { return inGameScreen->gameObject(); }

  // These pointers do not own anything: the objects belong to the scene. They are null until
  // MakeScene runs and must be set again by a new MakeScene after a Restart.
  Tamsel::UI::Scripts::UIManager* manager = nullptr;
  Tamsel::UI::Scripts::TapToStart* tapToStart = nullptr;
  Tamsel::UI::Scripts::InGameScreen* inGameScreen = nullptr;
  Tamsel::UI::Scripts::ProgressBar* progressBar = nullptr;
  engine::Text* startLabel = nullptr;
  engine::Text* inGameLabel = nullptr;
  engine::Text* fromLabel = nullptr;
  engine::Text* toLabel = nullptr;
  engine::Image* fill = nullptr;
  engine::GameObject* win = nullptr;
  engine::GameObject* adsWin = nullptr;
  engine::GameObject* lose = nullptr;
  engine::GameObject* adsLose = nullptr;
};

}  // namespace uiflowtest
