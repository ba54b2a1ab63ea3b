#pragma once
// A level loader for tests that place their own towers and tiles: two levels, the first a
// tutorial; building one does nothing.

#include <cstdint>

#include "engine/core/component.h"
#include "framework/flow/hub_links.h"

namespace testsupport {

class StandInLoader final : public engine::Component, public Tamsel::Scripts::ILevelLoader {
 public:
  int32_t LevelsCount() const override { return 2; }
  bool IsTutorialLevel(int32_t index) const override { return index == 0; }
  void CreateLevel() override {}
};

}  // namespace testsupport
