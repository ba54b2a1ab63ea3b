#pragma once
// Data the game refuses to start on, checked before anything is written: the level list and its
// levels, the unit records and the ad settings. Read in a runtime of its own with no save
// folder, so a refusal leaves prefs.json, analytics.db and the log as they were.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace app {

/// The first refusal, as its reader words it, or success.
engine::Status CheckData(const std::filesystem::path& dataDir);

/// Every refusal of the data (each as file:line: field: reason), not only the first: each bad
/// level file, unit or resource record, and the ad settings. Empty: the game would start.
std::vector<std::string> CheckAllData(const std::filesystem::path& dataDir);

}  // namespace app
