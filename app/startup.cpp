#include "app/startup.h"

#include "content/ads_settings.h"
#include "content/unit_templates.h"
#include "engine/core/data.h"
#include "engine/core/runtime.h"
#include "game/battle/unit_catalogue.h"
#include "game/level/level_file.h"

namespace app {

std::vector<std::string> CheckAllData(const std::filesystem::path& dataDir) {
  engine::RuntimeOptions options;
  options.dataDir = dataDir;
  options.logToFile = false;  // and no save folder: nothing is written
  engine::Runtime probe(options);
  std::vector<std::string> problems;
  static_cast<void>(LevelControl::LoadLevelList(engine::Data::PathOf("levels/levels.txt"), &problems));
  content::RegisterBattleTemplates();  // the unit records name their templates
  for (std::string& p : UnitsBehaviour::UnitCatalogue::Check()) problems.push_back(std::move(p));
  if (auto ads = content::LoadAdSettings(engine::Data::PathOf("ads.json")); !ads) problems.push_back(ads.ErrorMessage());
  return problems;
}

engine::Status CheckData(const std::filesystem::path& dataDir) {
  // The readers find their problems in the same order either way: the first is the refusal.
  const std::vector<std::string> problems = CheckAllData(dataDir);
  if (problems.empty()) return engine::Status::Success();
  return engine::Error{problems.front()};
}

}  // namespace app
