#pragma once
// The view near a shop: the higher camera and a farther fog while the character stands in a
// shop zone, the standard camera and the nearer fog away from it. The fog only moves from a
// resting value: a fog tween still under way when the character crosses a zone's edge again is
// neither stopped nor reversed, and the next crossing that finds the fog at rest corrects it.
//
// Sits on the player's character beside its BuyingProcessor; the shop zones call it. Scene data:
// the two virtual cameras; the scene's fog end distance starts at FogStart.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class VirtualCamera;
}

namespace Shop {

class CameraChanger final : public engine::Component {
 public:
  /// The scene fog's end distance away from shops and in a shop zone.
  static constexpr float FogStart = 45.0f;
  static constexpr float FogEnd = 85.0f;
  /// How near the fog must rest to one of them to be moved to the other (the bound included).
  static constexpr float kFogTolerance = 0.05f;
  static constexpr float kFogTime = 2.0f;

  /// Scene data: live while the character is away from shops.
  engine::Handle<engine::VirtualCamera> _standart;
  /// Scene data: live while the character stands in a shop zone.
  engine::Handle<engine::VirtualCamera> _hight;

  /// The higher camera; the fog recedes to FogEnd if it rests at FogStart.
  void OnNearShop();
  /// The standard camera; the fog returns to FogStart if it rests at FogEnd.
  void OnFarFromShop();

 private:
  void SetPriorities(int standart, int hight);
  void MoveFog(float from, float to);
};

}  // namespace Shop
