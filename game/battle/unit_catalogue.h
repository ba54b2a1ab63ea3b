#pragma once
// The unit catalogue as authored: one JSON record per resource kind in the data folder
// "Resources" and one per unit kind in "Units" (content/data/). Loading checks every field and
// refuses a bad file with its path, line and reason; templates are named and looked up by name.
//
// The records of the data folder are loaded once and shared (All, Find). Their templates must be
// registered (engine::PrefabLibrary) before the first use.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/prefab.h"
#include "engine/core/result.h"
#include "game/battle/resource_info.h"
#include "game/battle/unit_info.h"

namespace UnitsBehaviour {

using UnitInfos = std::vector<std::shared_ptr<const UnitInfo>>;
using ResourceInfos = std::vector<std::shared_ptr<const ResourceBehaviour::ResourceInfo>>;

class UnitCatalogue {
 public:
  /// The template of a name, or an empty one when there is none.
  using Resolver = std::function<engine::Prefab(const std::string& name)>;

  /// Every resource record in `folder`, in file-name order. One record per resource kind.
  static engine::Result<ResourceInfos> LoadResources(std::string_view folder, const Resolver& templates,
                                                     std::vector<std::string>* problems = nullptr);
  /// Every unit record in `folder`, in file-name order, paid in the kinds of `resources`. One
  /// record per unit kind; a record without a damage table gets the validated one of zeros.
  static engine::Result<UnitInfos> LoadUnits(std::string_view folder, const ResourceInfos& resources,
                                             const Resolver& templates, std::vector<std::string>* problems = nullptr);
  /// Every problem of "Resources" and "Units" (not only the first), for a data check; the
  /// shared records are left as they are.
  static std::vector<std::string> Check();

  /// Loads "Resources" and "Units" of the data folder with the registered templates, keeps them
  /// as the shared records and says what was wrong, if anything. Loads again when called again.
  static engine::Status Load();
  /// The shared unit records in load order; loaded on first use. A failure is logged and leaves
  /// the list empty until a later use loads it.
  static const UnitInfos& All();
  /// The first shared record of `type`, or null.
  static std::shared_ptr<const UnitInfo> Find(UnitsBehaviour::UnitType type);
  static std::shared_ptr<const ResourceBehaviour::ResourceInfo> FindResource(ResourceBehaviour::ResourceType type);
  /// Forgets the shared records (the next use loads them again).
  static void Reset();
};

}  // namespace UnitsBehaviour
