#pragma once
// Pointers that show a newcomer what to do, and where a fight needs them.
//
// TutorialGuide: on the levels flagged as tutorial, while a game is played, a pointer leads
// through the first purchase in three steps: to the nearest resource point that pays for an
// offered unit (until the backpack can pay for one), into the shop zone (until the panel shows),
// then to the unit button (until a unit is paid). Each step ends when the player has done it;
// after the first paid unit of the level no pointer shows again, and none ever shows on a level
// that is not a tutorial level, so once the tutorials are passed the pointer is gone.
//
// TowerAlarm: outside the tutorials, while a game is played, an arrow at the edge of the screen
// points to a player tower that was hit in the last few seconds while it is off-screen.
//
// Both show a world point off-screen as an arrow on the screen's edge, turned toward it
// (EdgeMark). Scene data: the level loader, the character, and the pointer objects they move.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class RectTransform;
}  // namespace engine
namespace LevelControl {
class LevelLoader;
}
namespace BattleBehaviour {
class ShopTower;
}
namespace ResourceBehaviour {
class ResourcePoint;
}
namespace Shop {
class ShopItem;
}

namespace content {

/// Where the arrow for a world point goes: on-screen points need none; an off-screen one (or one
/// behind the camera) gets a spot `margin` pixels inside the screen's edge on the line from the
/// centre toward it, and the angle (degrees, counter-clockwise from up) that points at it.
struct EdgeMark {
  bool offScreen = false;
  engine::Vec2 position{0.0f};
  float angle = 0.0f;
};
/// `screen`: the camera's screen point (pixels from the bottom-left, z the depth in front).
EdgeMark PlaceOnEdge(engine::Vec3 screen, engine::Vec2 screenSize, float margin);

enum class HintStep { None, Mine, EnterShop, BuyUnit };
const char* HintStepName(HintStep step);

class TutorialGuide final : public engine::Component {
 public:
  // Scene data.
  engine::Handle<LevelControl::LevelLoader> _levelLoader;
  engine::Handle<engine::GameObject> _player;
  /// The bouncing arrow over the world target; shown for the first two steps.
  engine::Handle<engine::GameObject> _worldArrow;
  /// The arrow on the screen's edge while the world target is off-screen.
  engine::Handle<engine::RectTransform> _edgeArrow;
  /// The arrow over the unit button; shown for the last step.
  engine::Handle<engine::RectTransform> _buttonArrow;

  HintStep Step() const { return _step; }
  /// The world point the first two steps lead to.
  engine::Vec3 Target() const { return _target; }

 protected:
  /// Subscribes to the hub and hides the pointers.
  void Awake() override;
  void OnDestroy() override;
  /// The step from the game's state after this frame's moves, then the pointers.
  void LateUpdate() override;

 private:
  void OnGameStart();
  void OnGameEnd();
  HintStep NextStep();
  void ShowPointers();

  bool _playing = false;
  bool _tutorial = false;
  bool _landed = false;
  int _purchasesAtStart = 0;
  HintStep _step = HintStep::None;
  engine::Vec3 _target{0.0f};
  std::vector<engine::Handle<ResourceBehaviour::ResourcePoint>> _points;
  std::vector<engine::Handle<Shop::ShopItem>> _zones;
  float _clock = 0.0f;
};

class TowerAlarm final : public engine::Component {
 public:
  /// Seconds after a hit that a tower still counts as under attack.
  static constexpr float kAttackWindow = 3.0f;

  // Scene data.
  engine::Handle<LevelControl::LevelLoader> _levelLoader;
  /// The arrow on the screen's edge.
  engine::Handle<engine::RectTransform> _marker;

  /// The tower the marker points at now, or null.
  BattleBehaviour::ShopTower* Marked() const { return _marked.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  struct Watch {
    engine::Handle<BattleBehaviour::ShopTower> tower;
    int health = 0;
    float lastHit = -1000.0f;
  };
  void OnGameStart();
  void OnGameEnd();

  bool _playing = false;
  float _clock = 0.0f;
  std::vector<Watch> _watches;
  engine::Handle<BattleBehaviour::ShopTower> _marked;
};

/// Places `arrow` (a rect on a full-screen canvas, anchored at its bottom-left) at an edge mark
/// and turns it; hides it when the point is on screen. True when shown.
bool ShowEdgeArrow(engine::RectTransform& arrow, const engine::Camera& camera, engine::Vec3 world, float margin);

}  // namespace content
