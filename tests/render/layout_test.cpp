// The game's screens at four window sizes, portrait and landscape: start, in game, shop, win,
// and the pause overlay with its settings.
// Every button on the screen lies wholly inside the window (one wholly outside is hidden by its
// slide, like the shop panel below the screen), the picture has the window's size, and a
// landscape window keeps the portrait layout in a centred column. With BF_RENDER_TEST_DUMP set
// to a folder, each screen is written there as layout-WxH-screen.png.
//
// The 1080 × 1920 window needs an X screen at least that tall (the test run's Xvfb screen is).

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/game_scene.h"
#include "engine/core/screen.h"
#include "engine/motion/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "framework/flow/communicator.h"
#include "framework/ui/pause_menu.h"
#include "game/battle/shop_tower.h"
#include "game/shop/buying_processor.h"
#include "game/shop/shop_buttons.h"
#include "window_fixture.h"

using namespace rendertest;

namespace {

struct Size {
  int width, height;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class LayoutTest : public WindowTest, public testing::WithParamInterface<Size> {
 protected:
  void ConfigureWindow(render::WindowOptions& o) override {
    o.width = GetParam().width;
    o.height = GetParam().height;
  }
  void SetUp() override {
    WindowTest::SetUp();
    content::RegisterScenes(Rt());
    Rt().LoadSceneNow(content::kGameScene);
    Frames(3);
  }

  /// Renders the screen as it now stands, checks it and writes it out when asked.
  void Check(const std::string& screen, size_t atLeastButtons) {
    SCOPED_TRACE(screen);
    engine::Tween::KillAll(true);  // slides and fades at their ends
    const render::Image image = RenderFrames(2);
    EXPECT_EQ(image.width, GetParam().width);
    EXPECT_EQ(image.height, GetParam().height);
    if (const char* dump = std::getenv("BF_RENDER_TEST_DUMP"); dump != nullptr && *dump != '\0') {
      const std::string name = "layout-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) +
                               "-" + screen + ".png";
      (void)render::WritePng(image, std::filesystem::path(dump) / name);
    }
    engine::UiSystem::Get().UpdateLayout();
    const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
    size_t shown = 0;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
      if (!button->IsActiveAndEnabled()) continue;
      const auto c = engine::UiSystem::ScreenCorners(engine::RectTransform::Of(button->gameObject()));
      const engine::Vec2 low = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
      const engine::Vec2 high = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
      if (high.x <= 0 || high.y <= 0 || low.x >= w || low.y >= h) continue;  // slid away
      ++shown;
      const std::string name = button->gameObject().Name();
      EXPECT_GE(low.x, -0.5f) << name;
      EXPECT_GE(low.y, -0.5f) << name;
      EXPECT_LE(high.x, w + 0.5f) << name;
      EXPECT_LE(high.y, h + 0.5f) << name;
    }
    EXPECT_GE(shown, atLeastButtons);
  }
};

TEST_P(LayoutTest, EveryScreensButtonsLieInsideTheWindow) {
  Check("start", 1);  // the pause button

  auto& hub = Tamsel::Scripts::Communicator::Instance();
  hub.StartLevel();
  Check("ingame", 1);

  auto* shop = Shop::ShopButtons::Instance.Get();
  ASSERT_NE(shop, nullptr);
  BattleBehaviour::ShopTower* tower = nullptr;
  for (auto* t : engine::FindObjectsOfType<BattleBehaviour::ShopTower>())
    if (t->PlayerType == UnitsBehaviour::PlayerType::Player) tower = t;
  ASSERT_NE(tower, nullptr);
  shop->Show(tower, engine::FindObjectOfType<Shop::BuyingProcessor>(true));
  Check("shop", 2);  // the units the level offers and the pause button

  hub.Win();
  Frames(2);
  Check("win", 3);  // the two choices and the pause button

  auto* pause = Tamsel::UI::Scripts::PauseMenu::Instance.Get();
  ASSERT_NE(pause, nullptr);
  pause->Pause();
  Check("pause", 4);  // resume, settings, quit (and what it covers)
  pause->OpenSettings();
  Check("settings", 12);  // five toggles, two pairs of steps, back
  pause->Resume();

  // A landscape window keeps the portrait layout in the middle: the win screen's choices are
  // centred, and nothing of the layout reaches the window's sides.
  if (GetParam().width > GetParam().height) {
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
      const auto corners = engine::UiSystem::ScreenCorners(engine::RectTransform::Of(button->gameObject()));
      const float column = static_cast<float>(GetParam().height) * 9.0f / 16.0f;
      const float left = (static_cast<float>(GetParam().width) - column) / 2.0f;
      EXPECT_GE(corners[0].x, left - 1.0f) << button->gameObject().Name();
      EXPECT_LE(corners[2].x, left + column + 1.0f) << button->gameObject().Name();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FourWindows, LayoutTest,
                         testing::Values(Size{360, 640}, Size{540, 960}, Size{1080, 1920}, Size{1280, 720}),
                         [](const testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
