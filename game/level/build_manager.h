#pragma once
// A developer key: F1 loads the game scene anew, which rebuilds everything from the scene data.
// Only with the developer inputs on (RuntimeOptions::developerInputs).
// The persisted progress is untouched.

#include "engine/core/component.h"
#include "engine/core/object.h"

class BuildManager final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> WebGLCanvas;
  engine::Handle<engine::GameObject> WarningPanel;

 protected:
  void Update() override;
};
