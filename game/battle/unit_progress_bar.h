#pragma once
// Keeps a health bar's object facing the camera: after every frame's updates it takes the main
// camera's orientation, parallel to the screen.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace UI {

class UnitProgressBar final : public engine::Component {
 public:
  /// The main camera's object; found before the first frame when not set.
  engine::Handle<engine::GameObject> _camera;

 protected:
  void Start() override;
  void LateUpdate() override;
};

}  // namespace UI
