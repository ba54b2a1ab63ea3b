#pragma once
// The game scene as main loads it, for the scenario and scene tests: on the simulated clock, at
// a chosen level, with the ways a player reaches it (taps on the screen and on elements, the
// walking keys). Programs using it link the content.

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "content/game_scene.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "runtime_fixture.h"

namespace testsupport {

class GameSceneFixture : public RuntimeTest {
 protected:
  /// Registers the game's scenes, loads the game scene at level index `level` (0: the first
  /// tutorial level) and runs `frames` frames. `beforeLoad` runs between the two (a bot that
  /// must see the scene being built, say).
  void LoadGameScene(int level = 0, int frames = 1, const std::function<void()>& beforeLoad = {}) {
    if (level != 0) engine::Prefs::Current().SetInt("CurrentLevel", level);
    content::RegisterScenes(Rt());
    if (beforeLoad) beforeLoad();
    Rt().LoadSceneNow(content::kGameScene);
    if (frames > 0) Frames(frames);
  }

  static engine::InputSystem& In() { return engine::InputSystem::Get(); }

  /// A tap in the middle of the screen (what starts a level), and the frames it takes.
  void TapTheMiddle() {
    In().QueueTap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
    Frames(2);
  }
  /// A real tap on the middle of `object` (a UI element).
  void TapOn(engine::GameObject& object) {
    In().QueueTap(engine::UiSystem::ScreenCenter(engine::RectTransform::Of(object)));
    Frames(2);
  }

  /// Holds the walking keys from `at` toward `target` on the ground plane for one frame (none
  /// along an axis off by less than `deadZone`); true once within `near`.
  bool SteerToward(engine::Vec3 at, engine::Vec3 target, float near, float deadZone) {
    const float dx = target.x - at.x, dz = target.z - at.z;
    const bool arrived = dx * dx + dz * dz < near * near;
    const std::map<engine::Key, bool> want = {{engine::Key::D, !arrived && dx > deadZone},
                                              {engine::Key::A, !arrived && dx < -deadZone},
                                              {engine::Key::W, !arrived && dz > deadZone},
                                              {engine::Key::S, !arrived && dz < -deadZone}};
    for (auto [key, down] : want)
      if (down != In().KeyHeld(key)) In().QueueKey(key, down);
    Frames(1);
    return arrived;
  }
  /// Lets go of the walking keys, and the frame that takes.
  void ReleaseKeys() {
    for (engine::Key key : {engine::Key::W, engine::Key::A, engine::Key::S, engine::Key::D})
      if (In().KeyHeld(key)) In().QueueKey(key, false);
    Frames(1);
  }

  /// The active object named `name` (a failure when there is none).
  engine::GameObject& Object(const std::string& name) const {
    engine::GameObject* found = runtime->GetScene().Find(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  /// The object `name` below `parent` (active or not), depth first.
  static engine::GameObject* Below(engine::GameObject& parent, const std::string& name) {
    for (engine::Transform* child : parent.transform().Children()) {
      if (child->gameObject().Name() == name) return &child->gameObject();
      if (engine::GameObject* found = Below(child->gameObject(), name)) return found;
    }
    return nullptr;
  }
};

}  // namespace testsupport
