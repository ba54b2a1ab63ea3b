#pragma once
// The play cameras' framing and the camera of a level's start.
//
// The play cameras look at a point ahead of the character, toward the enemy (+z), so the lane in
// front of it, its tower and bridge and the enemy tower with its health bar stay in view below
// the HUD.
//
// The character is dropped in from the overview camera's own spot, so a blend from the overview
// straight to the play camera would carry the camera down through the falling figure. At the
// level's start the view cuts to the drop camera, a little above and behind the overview, and
// blends from there to the play camera once the figure has fallen clear; the overview's place
// and the drop point stay as they are.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
class VirtualCamera;
}  // namespace engine

namespace content {

/// The follow offset that puts a camera `height` above its target, pitched down by `pitch`
/// degrees, looking at the ground point `ahead` units in front of the target.
engine::Vec3 LookAheadOffset(float height, float pitch, float ahead);

/// Sits on the drop camera's object beside its (disabled) virtual camera.
class DropCamera final : public engine::Component {
 public:
  /// Above and behind the overview camera, in world units.
  static constexpr engine::Vec3 kBackOff{0.0f, 6.0f, -6.0f};
  /// The fall after which the play camera takes over, and the longest wait for it.
  static constexpr float kClearFall = 2.5f;
  static constexpr double kLongestWait = 1.0;

  // Scene data.
  engine::Handle<engine::VirtualCamera> _overview;
  engine::Handle<engine::GameObject> _player;
  engine::Handle<engine::GameObject> _mainCamera;

 protected:
  /// Subscribes to the hub (the level loader's handlers already stand ahead of this one).
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnGameStart();
  void OnGameEnd();
  engine::Routine HandOver(float dropHeight, float blend);
};

}  // namespace content
