#pragma once
// One entry point per reader of outside data, for the fuzz targets and for the regression run
// of their corpus in the default tests: the input becomes the file the reader reads (in a scratch
// folder of its own), and the reader's answer comes back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

enum class Reader { LevelFile, LevelList, UnitRecord, ResourceRecord, AdSettings, Prefs };

/// Every reader, and its name (the folder of its corpus: fuzz/corpus/<name>/).
const std::vector<Reader>& AllReaders();
const char* NameOf(Reader reader);

/// Reads `input` as `reader`'s file. nullopt when it was taken, else the refusal. Creates a
/// runtime for the readers that need one when none exists. Never throws.
std::optional<std::string> Feed(Reader reader, std::string_view input);

}  // namespace fuzzing
