#pragma once
// Loading authored data records from content/data/. Every failure names the file, the line and
// what is wrong; the game refuses to run on data it could not read.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/result.h"

namespace engine {

/// Thrown by a record parser for a field that is missing or out of range; `key` locates the line.
struct DataFieldError : std::runtime_error {
  DataFieldError(std::string key, const std::string& reason)
      : std::runtime_error(reason), key(std::move(key)) {}
  std::string key;
};

namespace Data {

/// The folder of the authored data (the runtime's option, else the configured default).
std::filesystem::path Root();
std::filesystem::path PathOf(std::string_view relative);

/// "file:line: reason".
std::string Describe(const std::filesystem::path& file, int line, std::string_view reason);

/// The 1-based line of the first occurrence of `"key"` in `text`, or 1.
int LineOfKey(std::string_view text, std::string_view key);

Result<nlohmann::json> ReadJson(const std::filesystem::path& file);

/// The value under `key`, or a DataFieldError naming it.
const nlohmann::json& Field(const nlohmann::json& object, const std::string& key);

using RecordParser = std::function<void(const nlohmann::json& record, const std::filesystem::path& file)>;
/// Reads every *.json file directly in `Root()/folder`, in file-name order, and hands each record
/// to `parse`, which throws DataFieldError or a JSON error for bad contents. Stops at the first
/// bad file with its path, line and reason. A missing folder is an error too.
Status LoadFolder(std::string_view folder, const RecordParser& parse);

/// The same, collecting one T per file.
template <class T>
Result<std::vector<T>> LoadAll(std::string_view folder,
                              const std::function<T(const nlohmann::json&, const std::filesystem::path&)>& parse) {
  std::vector<T> out;
  Status s = LoadFolder(folder, [&](const nlohmann::json& j, const std::filesystem::path& f) {
    out.push_back(parse(j, f));
  });
  if (!s) return Error{s.ErrorMessage()};
  return out;
}

}  // namespace Data
}  // namespace engine
