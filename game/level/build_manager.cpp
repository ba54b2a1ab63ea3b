/*
 * Polls F1 on each update, after checking the developer option, and loads scene 0.
 */
#include "game/level/build_manager.h"

#include "engine/core/runtime.h"
#include "engine/input/input.h"

void BuildManager::Update() {
  if (!engine::Runtime::Current().Options().developerInputs) return;
  if (engine::Input::GetKeyDown(engine::Key::F1)) engine::Runtime::Current().LoadScene(0);
}
