// The first level as the player sees it from the overview camera once its towers have risen:
// its enemy level beyond the water, the enemy towers and the bridges to them.

#include <gtest/gtest.h>

#include "content/game_scene.h"
#include "engine/motion/tween.h"
#include "engine/view/camera_brain.h"
#include "engine/view/virtual_camera.h"
#include "framework/flow/communicator.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit_spawner.h"
#include "game/level/level_loader.h"
#include "window_fixture.h"

using namespace rendertest;

namespace {
class LevelViewTest : public WindowTest {
 protected:
  void ConfigureWindow(render::WindowOptions& o) override {
    o.width = 540;
    o.height = 960;
  }
};

bool Reddish(render::Rgba p) { return p.r > 1.4 * p.g && p.r > 1.4 * p.b && p.r > 90; }
bool Woody(render::Rgba p) { return p.r > p.g && p.g > p.b && p.r - p.b > 40; }
}  // namespace

TEST_F(LevelViewTest, TheOverviewShowsTheEnemyTowersAndTheBridgesToThem) {
  content::RegisterScenes(Rt());
  Rt().LoadSceneNow(content::kGameScene);
  Frames(3);  // built, and the bridges laid after the first physics step
  Tamsel::Scripts::Communicator::Instance().StartLevel();
  engine::Tween::KillAll(true);  // the towers' rise, at once
  auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>();
  ASSERT_NE(loader, nullptr);
  engine::FindObjectOfType<engine::CameraBrain>()->SetDefaultBlend(0.0f);
  loader->_levelCamera->SetPriority(10);  // back to the overview, towers up
  RenderFrames(2);
  const render::Image frame = RenderFrames(1);

  const auto& lanes = loader->GetComponent<BattleBehaviour::UnitSpawner>()->Bridges();
  ASSERT_EQ(lanes.size(), 1u);
  const engine::Vec3 start = lanes[0].player->SpawnPoint->transform().Position();
  const engine::Vec3 end = lanes[0].enemy->SpawnPoint->transform().Position();
  // The bridge's planks a little before its middle (the middle sags toward the water).
  const engine::Vec2 plank = PixelOf(start + (end - start) * 0.3f + engine::Vec3(0, -0.7f, 0));
  const render::Rgba wood = frame.At(static_cast<int>(plank.x), static_cast<int>(plank.y));
  EXPECT_TRUE(Woody(wood)) << Describe(wood);
  // The enemy tower's red roof.
  const engine::Vec2 roof = PixelOf(lanes[0].enemy->transform().Position() + engine::Vec3(0, 3.6f, 0));
  const render::Rgba red = frame.At(static_cast<int>(roof.x), static_cast<int>(roof.y));
  EXPECT_TRUE(Reddish(red)) << Describe(red);
}
