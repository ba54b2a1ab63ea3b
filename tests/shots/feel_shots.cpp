// Screenshots of the game's feel for review, not a test: the start screen, each tutorial hint,
// the play camera at the first purchase of a few levels, a tower's fall and the unit kinds side
// by side. Run under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/debug/tests/feel_shots 540 960 OUT_DIR
//
// Each picture is OUT_DIR/<name>_<width>x<height>.png. The bot plays the levels.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "content/ads_interface.h"
#include "content/game_scene.h"
#include "content/guidance.h"
#include "content/unit_templates.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/physics/character_motor.h"
#include "engine/ui/button.h"
#include "engine/view/camera_brain.h"
#include "engine/view/virtual_camera.h"
#include "framework/flow/communicator.h"
#include "framework/flow/level_info_container.h"
#include "game/battle/arrow.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/level/level_loader.h"
#include "game/shop/buying_processor.h"
#include "render/game_window.h"

namespace {

namespace fs = std::filesystem;

// One engine run with its window and optional bot, reused by the scenarios in turn: width, height
// and out last for the whole program, while Open builds the rest and Close drops it. The window
// and the bot are built on the runtime, so they are declared after it and destroyed before it.
struct Session {
  int width = 540, height = 960;
  fs::path out;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<render::GameWindow> window;
  std::unique_ptr<app::Autoplay> bot;

  bool Open(const std::string& tag, bool withBot) {
    engine::RuntimeOptions options;
    // Game time advances by frames and not by the wall clock, so a frame count stands for a moment
    // in the game: 60 frames make one second, however slowly the pictures are drawn.
    options.simulatedClock = true;
    options.saveDir = fs::temp_directory_path() / ("bridgefall-shots-" + tag);
    // Emptied on each Open, so progress or consent saved by an earlier run can't change the
    // pictures.
    fs::remove_all(options.saveDir);
    runtime = std::make_unique<engine::Runtime>(options);
    content::RegisterScenes(*runtime);
    render::WindowOptions w;
    w.width = width;
    w.height = height;
    w.vsync = false;
    auto opened = render::GameWindow::Open(*runtime, w);
    if (!opened) {
      std::cerr << "feel_shots: " << opened.ErrorMessage() << "\n";
      return false;
    }
    window = std::move(opened.Value());
    // The bot has to exist before the scene loads, so that it is there while the scene is built.
    if (withBot) bot = std::make_unique<app::Autoplay>(*runtime);
    runtime->LoadSceneNow(content::kGameScene);
    // A fresh save asks for ad consent first: the player accepts.
    for (int i = 0; i < 240; ++i) {
      // Polls once a frame for at most 240 frames. If the window never shows, the loop just ends
      // and Open still succeeds.
      runtime->RunFrames(1);
      auto* consent = engine::FindObjectOfType<content::ConsentWindow>();
      if (consent == nullptr || !consent->IsShown()) continue;
      if (engine::Button* accept = consent->AcceptButton()) accept->OnClick.Invoke();
      runtime->RunFrames(2);
      break;
    }
    return true;
  }
  void Close() {
    bot.reset();
    window.reset();
    runtime.reset();
  }
  void Frames(int n) { runtime->RunFrames(n); }
  void Shot(const std::string& name) {
    const fs::path path = out / (name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    // A failed picture is reported on stderr and the run goes on; stdout gets the path of each
    // picture written.
    if (auto s = window->SaveScreenshot(path); !s) std::cerr << "feel_shots: " << s.ErrorMessage() << "\n";
    else std::cout << path.string() << "\n";
  }
  /// Runs frames until `done` holds (true) or `limit` frames passed (false).
  bool RunUntil(const std::function<bool()>& done, int limit) {
    // The condition is tested before each frame and once more after the last, so a condition that
    // already holds costs no frame, and one that comes true on the final frame still counts.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // Takes the index from zero and sets the shown number one higher: index 2 is shown as level 3.
  // Both are set ahead of Restart so that the restarted scene finds them.
  void PlayLevel(int index) {
    Tamsel::Scripts::LevelInfoContainer::SetCurrentLevel(index);
    Tamsel::Scripts::LevelInfoContainer::SetCurrentUILevel(index + 1);
    Tamsel::Scripts::Communicator::Instance().Restart();
    Frames(3);
  }
};

content::TutorialGuide* Guide() { return engine::FindObjectOfType<content::TutorialGuide>(); }
/// Every enemy tower's bar shows from its first hit: one point off each, to see where they sit.
void ShowEnemyBars() {
  // Only towers at full health are hit, so one already damaged in play keeps its health, and a
  // second call takes nothing more from the same tower.
  for (auto* t : engine::FindObjectsOfType<BattleBehaviour::ShopTower>())
    if (t->PlayerType == UnitsBehaviour::PlayerType::Enemy && t->CurrentHealth() == t->_maxHealth) t->TakeDamage(1);
}

// Zero also when no buying processor is found, which lets RunUntil poll this while the scene is
// still coming up.
int Purchases() {
  auto* p = engine::FindObjectOfType<Shop::BuyingProcessor>();
  return p != nullptr ? p->PaidPurchases() : 0;
}

void TutorialRun(Session& s) {
  if (!s.Open("tutorial", false)) return;
  s.Frames(40);
  s.Shot("start_screen");
  s.Frames(37);
  s.Shot("start_screen_pulse");
  // Called directly, since no bot exists yet to start the level; the start screen and the drop are
  // pictured without one.
  Tamsel::Scripts::Communicator::Instance().StartLevel();  // the tap
  s.Frames(2);
  s.Shot("drop_start");
  // The times in the names count from drop_start: 20 frames give 0.33 s, and 40 more make 1 s.
  s.Frames(20);
  s.Shot("drop_0.33s");
  s.Frames(40);
  s.Shot("drop_1s");
  s.bot = std::make_unique<app::Autoplay>(*s.runtime);
  // The steps are awaited in the order the tutorial gives them, up to 3600 frames (60 s) each. A
  // step that never shows is reported and skipped, and the next one is still tried.
  for (content::HintStep step : {content::HintStep::Mine, content::HintStep::EnterShop, content::HintStep::BuyUnit}) {
    if (!s.RunUntil([&] { return Guide() != nullptr && Guide()->Step() == step; }, 3600)) {
      std::cerr << "feel_shots: the hint \"" << content::HintStepName(step) << "\" never showed\n";
      continue;
    }
    s.Frames(step == content::HintStep::BuyUnit ? 20 : 6);
    s.Shot(std::string("hint_") + (step == content::HintStep::Mine ? "mine" : step == content::HintStep::EnterShop ? "shop" : "buy"));
    if (step == content::HintStep::Mine) {
      // Far from the point it leads to: the arrow waits on the screen's edge.
      auto* motor = engine::FindObjectOfType<engine::CharacterMotor>();
      const engine::Vec3 back = motor->transform().Position();
      motor->SetPosition(back + engine::Vec3(0.0f, 0.0f, 6.0f));
      s.Frames(130);
      s.Shot("hint_mine_edge_arrow");
      // Puts the character back where the hint found it, so the bot goes on to the shop from there
      // and not from 6 units away.
      motor->SetPosition(back);
    }
  }
  if (s.RunUntil([] { return Purchases() > 0; }, 1200)) {
    ShowEnemyBars();
    s.Frames(10);
    s.Shot("first_purchase_level1");
  }
  s.Close();
}

// `level` counts from zero, while the picture and the error message use level + 1: PurchaseRun(s,
// 2) writes first_purchase_level3.
void PurchaseRun(Session& s, int level) {
  if (!s.Open("level" + std::to_string(level), true)) return;
  s.Frames(5);
  s.PlayLevel(level);
  if (s.RunUntil([] { return Purchases() > 0; }, 3600)) {
    ShowEnemyBars();
    s.bot.reset();  // stays in the shop, as a player choosing the next unit would
    // Dropping the bot doesn't lift the keys it was holding; without these releases the character
    // could walk on, out of the shop zone.
    for (engine::Key key : {engine::Key::W, engine::Key::A, engine::Key::S, engine::Key::D}) engine::InputSystem::Get().QueueKey(key, false);
    s.Frames(120);  // the view has risen
    if (auto* alarm = engine::FindObjectOfType<content::TowerAlarm>(); alarm != nullptr && alarm->Marked() != nullptr)
      std::cout << "tower alarm: " << alarm->Marked()->gameObject().Name() << " at health " << alarm->Marked()->CurrentHealth() << "\n";
    s.Shot("first_purchase_level" + std::to_string(level + 1));
  } else {
    std::cerr << "feel_shots: no purchase on level " << level + 1 << "\n";
  }
  s.Close();
}

void FallRun(Session& s) {
  if (!s.Open("fall", true)) return;
  s.Frames(5);
  s.PlayLevel(2);
  s.RunUntil([] { return Purchases() > 0; }, 3600);
  s.Frames(30);
  // The enemy tower nearest the middle of the view.
  BattleBehaviour::ShopTower* enemy = nullptr;
  // Nearest means the smallest distance from x = 0 on either side: of towers at x = -6, 1 and 6,
  // the one at 1 is taken.
  for (auto* t : engine::FindObjectsOfType<BattleBehaviour::ShopTower>())
    if (t->PlayerType == UnitsBehaviour::PlayerType::Enemy &&
        (enemy == nullptr || std::abs(t->transform().Position().x) < std::abs(enemy->transform().Position().x)))
      enemy = t;
  if (enemy == nullptr) return s.Close();
  s.bot.reset();  // the bot would leave the win screen
  // Leaves exactly one point, so the first picture shows a tower hit but standing; the next blow
  // then brings it down.
  enemy->TakeDamage(enemy->CurrentHealth() - 1);
  s.Frames(2);
  s.Shot("tower_hit_before_fall");
  enemy->TakeDamage(1000);
  // Frames add up from the final blow: 1, then 15 (0.25 s), 60 (1 s) and 180 (3 s), matching the
  // names.
  s.Frames(1);
  s.Shot("tower_fall_frame1");
  s.Frames(14);
  s.Shot("tower_fall_0.25s");
  s.Frames(45);
  s.Shot("tower_fall_1s");
  s.Frames(120);
  s.Shot("tower_fall_3s");
  s.Close();
}

void UnitsRun(Session& s) {
  if (!s.Open("units", false)) return;
  s.Frames(5);
  s.PlayLevel(2);
  Tamsel::Scripts::Communicator::Instance().StartLevel();
  s.Frames(200);  // landed, camera settled
  auto* player = engine::FindObjectOfType<Shop::BuyingProcessor>();
  if (player == nullptr) return s.Close();
  const engine::Vec3 at = player->transform().Position();
  const UnitsBehaviour::UnitType kinds[] = {UnitsBehaviour::UnitType::Warrior, UnitsBehaviour::UnitType::Spearman,
                                            UnitsBehaviour::UnitType::Archer};
  // Two rows of three in front of the character: x offsets -2.4, 0 and 2.4 by kind, z offset 2.5
  // for the player's side and 4.5 for the enemy's. The yaws of 20 and 200 degrees turn the rows to
  // opposite headings.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 3; ++k) {
      const auto who = side == 0 ? UnitsBehaviour::PlayerType::Player : UnitsBehaviour::PlayerType::Enemy;
      engine::GameObject& unit = engine::Instantiate(content::UnitPrefab(kinds[k], who),
                                                     at + engine::Vec3(-2.4f + 2.4f * static_cast<float>(k), 0.0f, 2.5f + 2.0f * static_cast<float>(side)),
                                                     engine::Euler(0.0f, side == 0 ? 20.0f : 200.0f, 0.0f));
      if (auto* u = unit.GetComponent<UnitsBehaviour::Units::Unit>()) u->SetEnabled(false);  // standing still for the picture
    }
  // An arrow as it flies, level and across the view, held still.
  engine::GameObject& arrow = engine::Instantiate(content::ArrowPrefab(), at + engine::Vec3(0.0f, 1.4f, 1.2f),
                                                  engine::Euler(0.0f, 0.0f, 90.0f));
  if (auto* flight = arrow.GetComponent<Weapons::Arrow>()) flight->SetEnabled(false);
  s.Frames(20);
  s.Shot("units_side_by_side");
  // A hit: the unit flashes for a moment.
  for (auto* u : engine::FindObjectsOfType<UnitsBehaviour::Units::Unit>(true))
    if (u->PlayerType == UnitsBehaviour::PlayerType::Player && u->UnitType() == UnitsBehaviour::UnitType::Warrior) u->TakeDamage(1);
  s.Frames(2);
  s.Shot("unit_hit_flash");
  s.Close();
}

}  // namespace

int main(int argc, char** argv) {
  Session s;
  // Width and height are read only as a pair; with one argument the defaults of 540 by 960 stay.
  if (argc > 2) {
    s.width = std::atoi(argv[1]);
    s.height = std::atoi(argv[2]);
  }
  s.out = argc > 3 ? fs::path(argv[3]) : fs::current_path();
  fs::create_directories(s.out);
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  // An optional fourth argument picks one scenario group: tutorial, levels, fall or units. Left
  // out, all four run; any other word runs none.
  const std::string only = argc > 4 ? argv[4] : "";
  if (only.empty() || only == "tutorial") TutorialRun(s);
  if (only.empty() || only == "levels") {
    PurchaseRun(s, 2);
    PurchaseRun(s, 5);
  }
  if (only.empty() || only == "fall") FallRun(s);
  if (only.empty() || only == "units") UnitsRun(s);
  return 0;
}
