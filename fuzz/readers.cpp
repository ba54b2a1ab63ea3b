/*
 * Feeds arbitrary bytes to one of the game's file loaders and reports whether they were refused.
 * Feed writes the input under a fixed name in the scratch folder, runs the matching loader on it
 * and turns the result into nullopt or the error text. The helpers supply what the loaders need
 * besides the input: folders, two small level files, a runtime, templates and resource infos. Each
 * call overwrites the file of the call before, so calls must not overlap within a process.
 */
#include "fuzz/readers.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "content/ads_settings.h"
#include "engine/core/prefab.h"
#include "engine/core/prefs.h"
#include "engine/core/runtime.h"
#include "game/battle/unit_catalogue.h"
#include "game/level/level_file.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

// A scratch folder of this process, removed at exit.
const fs::path& Scratch() {
  // Built on the first call only; later calls return the same path.
  static const fs::path dir = [] {
    // mkdtemp replaces the six X's in place, hence a modifiable string. If it fails, a fixed
    // folder name is used.
    std::string pattern = (fs::temp_directory_path() / "bf-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    const fs::path path = made != nullptr ? fs::path(made) : fs::temp_directory_path() / "bf-fuzz";
    std::error_code ec;
    for (const char* sub : {"levels", "data/Units", "data/Resources", "save"}) fs::create_directories(path / sub, ec);
    // Gives a fuzzed levels.txt real level files in the same folder to name.
    std::ofstream(path / "levels" / "tut.txt") << "tutorial: yes\nmap:\n.T.\n...\n";
    std::ofstream(path / "levels" / "main.txt") << "map:\n.T.\n.W.\n";
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Scratch(), ignored);
    });
    return path;
  }();
  return dir;
}

void WriteFile(const fs::path& file, std::string_view input) {
  // Truncation keeps the tail of a longer earlier input out of this one, and binary mode writes
  // the bytes unchanged. The stream closes on return, so the data is flushed before a loader opens
  // the file.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(input.data(), static_cast<std::streamsize>(input.size()));
}

// The readers of records look in the runtime's data folder.
class ScopedRuntime {
 public:
  // A runtime that already exists is used as it is and left running; otherwise this object owns
  // one, which goes when the scope ends.
  ScopedRuntime() {
    if (engine::Runtime::Exists()) return;
    engine::RuntimeOptions options;
    options.dataDir = Scratch() / "data";
    options.logToFile = false;
    _runtime = std::make_unique<engine::Runtime>(options);
  }

 private:
  std::unique_ptr<engine::Runtime> _runtime;
};

// Gives a template for whatever name a record holds, with a builder that adds nothing, so an
// unknown template name is no reason for a refusal.
engine::Prefab AnyTemplate(const std::string& name) {
  return engine::Prefab(name, [](engine::GameObject&) {});
}

// Only the type of each info is filled in; the other fields keep their defaults.
UnitsBehaviour::ResourceInfos AllResources() {
  UnitsBehaviour::ResourceInfos out;
  for (auto t : {ResourceBehaviour::ResourceType::Iron, ResourceBehaviour::ResourceType::Stone,
                 ResourceBehaviour::ResourceType::Wood}) {
    auto info = std::make_shared<ResourceBehaviour::ResourceInfo>();
    info->ResourceType = t;
    out.push_back(info);
  }
  return out;
}

// Takes any result type with Ok() and ErrorMessage(); the loaded value itself is dropped.
template <class R>
std::optional<std::string> Answer(const R& result) {
  if (result.Ok()) return std::nullopt;
  return result.ErrorMessage();
}

}  // namespace

const std::vector<Reader>& AllReaders() {
  // Kept in step with the enum by hand: a new reader must be added here, in NameOf and in Feed.
  static const std::vector<Reader> all = {Reader::LevelFile,      Reader::LevelList,  Reader::UnitRecord,
                                          Reader::ResourceRecord, Reader::AdSettings, Reader::Prefs};
  return all;
}

const char* NameOf(Reader reader) {
  switch (reader) {
    case Reader::LevelFile: return "level_file";
    case Reader::LevelList: return "level_list";
    case Reader::UnitRecord: return "unit_record";
    case Reader::ResourceRecord: return "resource_record";
    case Reader::AdSettings: return "ad_settings";
    case Reader::Prefs: return "prefs";
  }
  return "?";
}

std::optional<std::string> Feed(Reader reader, std::string_view input) {
  const fs::path& dir = Scratch();
  switch (reader) {
    case Reader::LevelFile: {
      WriteFile(dir / "levels" / "fuzzed.txt", input);
      return Answer(LevelControl::LoadLevel(dir / "levels" / "fuzzed.txt"));
    }
    case Reader::LevelList: {
      WriteFile(dir / "levels" / "levels.txt", input);
      return Answer(LevelControl::LoadLevelList(dir / "levels" / "levels.txt"));
    }
    case Reader::UnitRecord: {
      // Declared before the load so that it outlives it: the answer is built before the runtime is
      // destroyed.
      ScopedRuntime runtime;
      WriteFile(dir / "data" / "Units" / "unit.json", input);
      return Answer(UnitsBehaviour::UnitCatalogue::LoadUnits("Units", AllResources(), AnyTemplate));
    }
    case Reader::ResourceRecord: {
      ScopedRuntime runtime;
      WriteFile(dir / "data" / "Resources" / "resource.json", input);
      return Answer(UnitsBehaviour::UnitCatalogue::LoadResources("Resources", AnyTemplate));
    }
    case Reader::AdSettings: {
      WriteFile(dir / "data" / "ads.json", input);
      // The lookup finds nothing for any name, so the answer depends on the file alone.
      return Answer(content::LoadAdSettings(dir / "data" / "ads.json", [](const char*) -> const char* { return nullptr; }));
    }
    case Reader::Prefs: {
      const fs::path save = dir / "save";
      std::error_code ec;
      // Empties the folder first, so nothing saved for an earlier input can affect this one.
      for (const auto& e : fs::directory_iterator(save, ec)) fs::remove_all(e.path(), ec);
      WriteFile(save / "prefs.json", input);
      engine::Prefs prefs(save / "prefs.json");
      // Read every kind back, then a change written whole.
      (void)prefs.GetInt("LevelNumber", 1);
      (void)prefs.GetFloat("volume", 1.0f);
      (void)prefs.GetString("analyticsJournal");
      // The stored number comes from the input and may already be the largest int; a plain + 1
      // would then overflow.
      prefs.SetInt("LevelNumber", engine::SaturatingAdd(prefs.GetInt("LevelNumber", 1), 1));
      // A failed save is the only refusal reported here; what the constructor made of the input is
      // not checked.
      if (engine::Status s = prefs.Save(); !s) return s.ErrorMessage();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace fuzzing
