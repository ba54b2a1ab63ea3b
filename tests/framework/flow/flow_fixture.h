#pragma once
// A small game scene for the flow tests: the hub, created first, with a level loader that only
// records its builds, and helpers to read the progress and the analytics store.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "framework/flow/communicator.h"
#include "framework/flow/hub_links.h"
#include "framework/flow/level_info_container.h"
#include "runtime_fixture.h"
#include "analytics_db_reader.h"

namespace flowtest {

/// Records "build <index>" into a shared log for every CreateLevel.
class RecordingLoader final : public engine::Component, public Tamsel::Scripts::ILevelLoader {
 public:
  std::vector<bool> tutorials;
  std::vector<std::string>* log = nullptr;
  int builds = 0;

  int32_t LevelsCount() const override { return static_cast<int32_t>(tutorials.size()); }
  bool IsTutorialLevel(int32_t index) const override { return tutorials.at(static_cast<size_t>(index)); }
  void CreateLevel() override {
    ++builds;
    if (log != nullptr) log->push_back("build " + std::to_string(Tamsel::Scripts::LevelInfoContainer::CurrentLevel()));
  }
};

/// The level list of the progress rules: two tutorial levels, then three more.
inline const std::vector<bool> kFiveLevels = {true, true, false, false, false};

class FlowTest : public testsupport::RuntimeTest {
 protected:
  /// Builds the hub the way the game scene does: its object is first activated once the scene
  /// data (loader, analytics flag) is set. Runs no frame.
  Tamsel::Scripts::Communicator& MakeHub(std::vector<bool> tutorials = kFiveLevels, bool analytics = true) {
    engine::GameObject& hubObject = Make("Communicator");
    hubObject.SetActive(false);
    auto& hub = hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    auto& loaderObject = Make("LevelLoader");
    loader = &loaderObject.AddComponent<RecordingLoader>();
    loader->tutorials = std::move(tutorials);
    loader->log = &log;
    hub.SetLevelLoader(loader);
    hub.EnableAppmetrica = analytics;
    hubObject.SetActive(true);
    return hub;
  }

  std::filesystem::path Db() const { return saveDir / "analytics.db"; }
  std::vector<testsupport::StoredEvent> Events(const std::string& name) const {
    return testsupport::StoredEventsNamed(Db(), name);
  }

  std::vector<std::string> log;
  RecordingLoader* loader = nullptr;
};

}  // namespace flowtest
