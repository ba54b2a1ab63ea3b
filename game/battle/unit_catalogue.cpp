/*
 * Turns the JSON records of two data folders into read-only shared records and refuses any whose
 * kinds, templates or numbers do not fit. Each loader gives LoadFolder a callback that builds one
 * record, throws DataFieldError at the first bad field and appends the record only after its last
 * check. Resources load before units, because a unit record points to the resource record it is
 * paid in. Load keeps both lists in one static state, which All, Find and FindResource fill on
 * first use. Check runs the same loaders with a problem list and does not touch that state.
 */
#include "game/battle/unit_catalogue.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

#include "engine/core/data.h"
#include "engine/core/log.h"

namespace UnitsBehaviour {

namespace {

using engine::DataFieldError;
using ResourceBehaviour::ResourceInfo;
using ResourceBehaviour::ResourceType;
using nlohmann::json;

// Compares with the names ResourceName prints, so the match is exact: "Iron" is found, "iron" is
// not. A kind missing from this list is refused as unknown even if the enum has it.
std::optional<ResourceType> ResourceFromName(const std::string& name) {
  for (auto t : {ResourceType::Iron, ResourceType::Stone, ResourceType::Wood})
    if (name == ResourceBehaviour::ResourceName(t)) return t;
  return std::nullopt;
}

// Tower is accepted here because damage tables name it as a target; LoadUnits turns it away as the
// kind of a record.
std::optional<UnitsBehaviour::UnitType> UnitFromName(const std::string& name) {
  for (auto t : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman, UnitType::Tower})
    if (name == UnitTypeName(t)) return t;
  return std::nullopt;
}

// The limits of a record's numbers: whole numbers fit 32 bits with room to add them up, and a
// time, reach or speed stays a usable float (1e-300 would become 0).
constexpr int64_t kLargestWhole = 1000000;
constexpr double kSmallestPositive = 0.001;
constexpr double kLargestPositive = 1000000.0;

std::string Text(const json& record, const std::string& key) { return engine::Data::Text(record, key); }

// `key` says which field is at fault and `what` is its wording in the message. There is no lower
// limit here, so each caller checks its own. A value written as 5.0 is refused, since the JSON
// library holds it as a float.
int64_t Whole(const json& v, const std::string& key, const std::string& what) {
  if (!v.is_number_integer()) throw DataFieldError(key, what + " must be a whole number");
  // An unsigned value may lie beyond every signed type: compared before it is narrowed.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(kLargestWhole))
    throw DataFieldError(key, what + " is too large (at most " + std::to_string(kLargestWhole) + ")");
  // An unsigned value is at most 1000000 by now, so it fits; the check below covers values the
  // library holds as signed.
  const int64_t n = v.get<int64_t>();
  if (n > kLargestWhole) throw DataFieldError(key, what + " is too large (at most " + std::to_string(kLargestWhole) + ")");
  return n;
}

int WholeNumber(const json& record, const std::string& key, int minimum) {
  const int64_t n = Whole(engine::Data::Field(record, key), key, "\"" + key + "\"");
  if (n < minimum) throw DataFieldError(key, "\"" + key + "\" must be at least " + std::to_string(minimum));
  // n lies between `minimum` and 1000000 here, so narrowing to int loses nothing.
  return static_cast<int>(n);
}

float PositiveNumber(const json& record, const std::string& key) {
  const json& v = engine::Data::Field(record, key);
  if (!v.is_number()) throw DataFieldError(key, "\"" + key + "\" must be a number");
  const double n = v.get<double>();
  // Written as !(n > 0.0) so that NaN would fail this test too.
  if (!std::isfinite(n) || !(n > 0.0) || n > kLargestPositive)
    throw DataFieldError(key, "\"" + key + "\" must be a number above 0, at most 1000000");
  // Kept apart from the test above for a clearer message: 0 and -1 fail there, while 0.0005 passes
  // it and is refused here.
  if (n < kSmallestPositive) throw DataFieldError(key, "\"" + key + "\" must be at least 0.001");
  return static_cast<float>(n);
}

engine::Prefab Template(const json& record, const std::string& key, const UnitCatalogue::Resolver& templates) {
  const std::string name = Text(record, key);
  // Calling an empty std::function would throw its own exception. An empty prefab instead leads to
  // the field error below, which names the key.
  engine::Prefab prefab = templates ? templates(name) : engine::Prefab();
  if (!prefab) throw DataFieldError(key, "\"" + key + "\" names no template: \"" + name + "\"");
  return prefab;
}

UnitCatalogue::Resolver Registered() {
  return [](const std::string& name) { return engine::PrefabLibrary::Get(name); };
}

struct Shared {
  bool loaded = false;
  ResourceInfos resources;
  UnitInfos units;
};
// Built on the first call and the same object from then on. Load and Reset replace its contents,
// not the object, so a reference to it stays valid.
Shared& State() {
  static Shared state;
  return state;
}

}  // namespace

engine::Result<ResourceInfos> UnitCatalogue::LoadResources(std::string_view folder, const Resolver& templates,
                                                           std::vector<std::string>* problems) {
  ResourceInfos out;
  engine::Status s = engine::Data::LoadFolder(folder, [&](const json& record, const std::filesystem::path&) {
    auto info = std::make_shared<ResourceInfo>();
    const std::string kind = Text(record, "ResourceType");
    const auto type = ResourceFromName(kind);
    if (!type) throw DataFieldError("ResourceType", "unknown resource kind \"" + kind + "\" (Iron, Stone or Wood)");
    // `out` holds accepted records only, so a record refused for another field does not count as
    // the first of its kind.
    for (const auto& other : out)
      if (other->ResourceType == *type)
        throw DataFieldError("ResourceType", "a second record for " + kind + ": one record per resource kind");
    info->ResourceType = *type;
    info->ResourcePrefab = Template(record, "ResourcePrefab", templates);
    out.push_back(std::move(info));
  }, problems);
  // With a problem list a failure is not returned as an error: the caller gets the records that
  // passed. Without one, a single bad record discards the whole list.
  if (!s && problems == nullptr) return engine::Error{s.ErrorMessage()};
  return out;
}

engine::Result<UnitInfos> UnitCatalogue::LoadUnits(std::string_view folder, const ResourceInfos& resources,
                                                  const Resolver& templates, std::vector<std::string>* problems) {
  UnitInfos out;
  engine::Status s = engine::Data::LoadFolder(folder, [&](const json& record, const std::filesystem::path& file) {
    auto info = std::make_shared<UnitInfo>();
    const std::string kind = Text(record, "UnitType");
    const auto type = UnitFromName(kind);
    if (!type) throw DataFieldError("UnitType", "unknown unit kind \"" + kind + "\" (Archer, Warrior or Spearman)");
    if (*type == UnitType::Tower) throw DataFieldError("UnitType", "\"Tower\" names towers only, not a unit record");
    for (const auto& other : out)
      if (other->UnitType == *type)
        throw DataFieldError("UnitType", "a second record for " + kind + ": one record per unit kind");
    info->UnitType = *type;
    info->PlayerPrefab = Template(record, "PlayerPrefab", templates);
    info->EnemyPrefab = Template(record, "EnemyPrefab", templates);

    const std::string paidIn = Text(record, "ResourceInfo");
    const auto resource = ResourceFromName(paidIn);
    if (!resource) throw DataFieldError("ResourceInfo", "unknown resource kind \"" + paidIn + "\" (Iron, Stone or Wood)");
    // The unit shares ownership of the resource record, so the record outlives the list it came
    // from.
    for (const auto& r : resources)
      if (r->ResourceType == *resource) info->ResourceInfo = r;
    // The kind is known, but `resources` has no record of it. During Check this also happens when
    // the resource record itself was refused, so one bad resource file can add a problem for each
    // unit paid in it.
    if (!info->ResourceInfo) throw DataFieldError("ResourceInfo", "no resource record for " + paidIn);

    info->Price = WholeNumber(record, "Price", 0);
    // The table may be left out; the map then stays empty until Validate fills it.
    if (auto it = record.find("_damage"); it != record.end()) {
      if (!it->is_object()) throw DataFieldError("_damage", "\"_damage\" must map unit kinds to whole numbers");
      for (const auto& [target, amount] : it->items()) {
        const auto targetType = UnitFromName(target);
        if (!targetType)
          throw DataFieldError("_damage", "unknown kind \"" + target + "\" in \"_damage\" (Archer, Warrior, Spearman, Tower)");
        // The key carries the target, as in "_damage.Archer", so the error points to the entry and
        // not just to the table.
        const int64_t damage = Whole(amount, "_damage." + target, "the damage to " + target);
        if (damage < 0) throw DataFieldError("_damage." + target, "the damage to " + target + " must be 0 or more");
        info->_damage[*targetType] = static_cast<int>(damage);
      }
    }
    // Has to run before the search for missing kinds below. An absent or empty table becomes four
    // zeros and draws no warning, while {"Archer": 5} is left as it is and is reported as lacking
    // Warrior, Spearman and Tower.
    info->Validate();
    info->AttackTime = PositiveNumber(record, "AttackTime");
    info->AttackDistance = PositiveNumber(record, "AttackDistance");
    info->Speed = PositiveNumber(record, "Speed");
    // The minimum is 1 here but 0 for Price: a unit may be free, but it cannot start without
    // health.
    info->Health = WholeNumber(record, "Health", 1);

    // A table that leaves kinds out is allowed (those hits deal nothing), but worth a word.
    std::string missing;
    for (auto t : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman, UnitType::Tower})
      if (!info->_damage.contains(t)) missing += std::string(missing.empty() ? "" : ", ") + UnitTypeName(t);
    if (!missing.empty())
      engine::Log::Warning(file.string(), ": the damage table has no entry for ", missing, "; such hits deal no damage");
    out.push_back(std::move(info));
  }, problems);
  if (!s && problems == nullptr) return engine::Error{s.ErrorMessage()};
  return out;
}

engine::Status UnitCatalogue::Load() {
  Shared& state = State();
  // The old records go first, so a failed reload leaves empty lists and not the earlier data.
  state = Shared{};
  auto resources = LoadResources("Resources", Registered());
  if (!resources) return engine::Error{resources.ErrorMessage()};
  auto units = LoadUnits("Units", resources.Value(), Registered());
  if (!units) return engine::Error{units.ErrorMessage()};
  // Stored only once both folders have loaded, so a failure in the units does not leave the
  // resources behind on their own.
  state.resources = std::move(resources.Value());
  state.units = std::move(units.Value());
  state.loaded = true;
  return engine::Status::Success();
}

std::vector<std::string> UnitCatalogue::Check() {
  std::vector<std::string> problems;
  auto resources = LoadResources("Resources", Registered(), &problems);
  // With a problem list the good records come back, so the units are checked against them.
  // The problems are the answer; the records checked are dropped.
  static_cast<void>(LoadUnits("Units", resources ? resources.Value() : ResourceInfos{}, Registered(), &problems));
  return problems;
}

const UnitInfos& UnitCatalogue::All() {
  // `loaded` stays false after a failure, so each later call reads the folders and logs the error
  // again.
  if (!State().loaded) {
    engine::Status s = Load();
    if (!s) engine::Log::Error("unit catalogue: ", s.ErrorMessage());
  }
  // A reference to the shared list itself: a later Load or Reset changes it under the caller, so
  // do not call either while looping over it.
  return State().units;
}

// The result shares ownership, so a caller may keep it across Reset or a reload; it then still
// holds the old numbers.
std::shared_ptr<const UnitInfo> UnitCatalogue::Find(UnitsBehaviour::UnitType type) {
  for (const auto& info : All())
    if (info->UnitType == type) return info;
  return nullptr;
}

std::shared_ptr<const ResourceBehaviour::ResourceInfo> UnitCatalogue::FindResource(ResourceBehaviour::ResourceType type) {
  // Called only so that the first use loads the records; the list it returns is not needed here.
  All();
  for (const auto& info : State().resources)
    if (info->ResourceType == type) return info;
  return nullptr;
}

void UnitCatalogue::Reset() { State() = Shared{}; }

}  // namespace UnitsBehaviour
