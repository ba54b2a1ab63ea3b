// A measurement, not part of the default run: the autoplay bot plays the game scene through 30
// level builds, and at every game start this counts what a previous level left behind (living
// units, those of them standing in the sea) and the outer walls of the new game level that were
// switched off although no tile of the level lies beyond them. Run it with
//   test_scenario --gtest_also_run_disabled_tests --gtest_filter='LevelTransitions.*'

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "app/autoplay.h"
#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/motion/animator.h"
#include "engine/physics/physics_world.h"
#include "game/battle/shop_tower.h"
#include "game/battle/unit.h"
#include "game/level/level.h"
#include "game/level/level_file.h"
#include "game/level/level_loader.h"
#include "game/level/tile.h"
#include "runtime_fixture.h"

namespace {

using UnitsBehaviour::Units::Unit;

class LevelTransitions : public testsupport::RuntimeTest {
 protected:
  void TearDown() override {
    bot.reset();
    RuntimeTest::TearDown();
  }
  std::unique_ptr<app::Autoplay> bot;
};

// Walls of `level` that are off although the point one unit beyond them lies over no tile of
// the level (an outer wall, or one along water).
int TrimmedOuterWalls(const LevelControl::Level& level) {
  const float half = LevelControl::LevelFile::kTileSize * 0.5f;
  const auto tiles = level.LiveTiles();
  auto overTile = [&](engine::Vec3 p) {
    for (Tile* t : tiles) {
      const engine::Vec3 at = t->transform().Position();
      if (std::abs(p.x - at.x) < half && std::abs(p.z - at.z) < half) return true;
    }
    return false;
  };
  int count = 0;
  for (Tile* t : tiles) {
    auto colliders = t->gameObject().GetComponents<engine::Collider>();
    if (colliders.size() < 2) continue;
    // The ground is the first collider of a tile template.
    for (size_t i = 1; i < colliders.size(); ++i) {
      if (colliders[i]->Enabled()) continue;
      // A switched-off collider has no bounds in the world: its centre from the tile's pose.
      const auto* box = dynamic_cast<const engine::BoxCollider*>(colliders[i]);
      if (box == nullptr) continue;
      const engine::Vec3 at = t->transform().Position();
      const engine::Vec3 c = t->transform().TransformPoint(box->Center());
      engine::Vec3 out{c.x - at.x, 0.0f, c.z - at.z};
      if (glm::length(out) < 1e-5f) continue;
      out = glm::normalize(out);
      if (!overTile(c + out)) ++count;
    }
  }
  return count;
}

TEST_F(LevelTransitions, DISABLED_LeftoversAndTrimmedWallsOverThirtyBuilds) {
  content::RegisterScenes(Rt());
  bot = std::make_unique<app::Autoplay>(Rt(), [](const std::string&) {});
  Rt().LoadSceneNow(content::kGameScene);
  int started = 0, leftovers = 0, inSea = 0, walls = 0, buildsWithWalls = 0;
  // Per kind, while a level is played: the speed of walking units over each physics step, and
  // the distance from the tower it attacks at which a unit first stands still after its walk.
  std::map<std::string, std::vector<float>> speeds, rests;
  std::vector<std::pair<engine::Handle<Unit>, engine::Vec3>> last;
  std::vector<engine::Handle<Unit>> rested;
  int64_t lastStep = engine::PhysicsWorld::Get().StepCount();
  for (long frame = 0; started < 30 && frame < 60L * 60 * 120; ++frame) {
    Frames(1);
    const auto& tally = bot->Counts();
    const bool playing = tally.levelsStarted > tally.levelsWon + tally.levelsLost;
    const int64_t step = engine::PhysicsWorld::Get().StepCount();
    if (step != lastStep) {
      const float dt = static_cast<float>(step - lastStep) * 0.02f;
      std::vector<std::pair<engine::Handle<Unit>, engine::Vec3>> now;
      for (Unit* u : engine::FindObjectsOfType<Unit>()) {
        if (!u->IsAlive()) continue;
        const engine::Vec3 at = u->transform().Position();
        now.emplace_back(u, at);
        auto* animator = u->GetComponent<engine::Animator>();
        if (!playing || animator == nullptr) continue;
        const std::string kind = UnitsBehaviour::UnitTypeName(u->UnitType());
        for (const auto& [h, was] : last) {
          if (h.Get() != u) continue;
          const float speed = glm::length(engine::Vec3(at.x - was.x, 0.0f, at.z - was.z)) / dt;
          if (animator->GetBool(Unit::Walk)) speeds[kind].push_back(speed);
          auto* tower = dynamic_cast<BattleBehaviour::ShopTower*>(u->_enemy.Get());
          if (tower != nullptr && speed < 0.05f && animator->GetBool(Unit::Attacking) &&
              std::none_of(rested.begin(), rested.end(), [u](const auto& r) { return r.Get() == u; })) {
            rested.emplace_back(u);
            rests[kind].push_back(glm::distance(at, tower->transform().Position()));
          }
        }
      }
      last = std::move(now);
      lastStep = step;
    }
    if (bot->Counts().levelsStarted == started) continue;
    started = bot->Counts().levelsStarted;
    int alive = 0, sea = 0;
    for (Unit* u : engine::FindObjectsOfType<Unit>())
      if (u->IsAlive()) {
        ++alive;
        // Below the sea's surface: falling through it since the build took the ground away.
        if (u->transform().Position().y < -0.3f) ++sea;
      }
    auto* loader = engine::FindObjectOfType<LevelControl::LevelLoader>();
    const int trimmed = loader != nullptr && loader->GameLevel ? TrimmedOuterWalls(*loader->GameLevel) : 0;
    std::printf("start %2d (won %d lost %d): %d living units left over (%d in the sea), %d outer walls off\n", started,
                bot->Counts().levelsWon, bot->Counts().levelsLost, alive, sea, trimmed);
    leftovers += alive;
    inSea += sea;
    walls += trimmed;
    if (trimmed > 0) ++buildsWithWalls;
  }
  std::printf("over %d starts: %d living units left over (%d in the sea); %d outer walls off in %d builds\n", started,
              leftovers, inSea, walls, buildsWithWalls);
  auto at = [](std::vector<float> v, double q) {
    if (v.empty()) return 0.0f;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
  };
  for (const auto& [kind, v] : speeds)
    std::printf("%s walking: median %.2f, 99%% %.2f, peak %.2f units/s over %zu steps\n", kind.c_str(), at(v, 0.5),
                at(v, 0.99), at(v, 1.0), v.size());
  for (const auto& [kind, v] : rests)
    std::printf("%s at rest before a tower: %.2f / %.2f / %.2f (min / median / max) over %zu units\n", kind.c_str(),
                at(v, 0.0), at(v, 0.5), at(v, 1.0), v.size());
  EXPECT_EQ(started, 30);
  EXPECT_EQ(leftovers, 0);
  EXPECT_EQ(walls, 0);
}

}  // namespace
