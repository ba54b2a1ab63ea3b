#pragma once
// Loading authored data records from content/data/. Every failure names the file, the line, the
// field and what is wrong ("file:line: field: reason"); the game refuses to run on data it could
// not read. Files are read only up to a size cap and only from inside the folder they belong to
// (a symbolic link that leads out of it is refused), and every number is checked for finiteness,
// type and range before it is narrowed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/result.h"

namespace engine {

/// Thrown by a record parser for a field that is missing or out of range; `key` names the field
/// (nested fields as "outer.inner") and locates its line.
struct DataFieldError : std::runtime_error {
  DataFieldError(std::string key, const std::string& reason)
      : std::runtime_error(reason), key(std::move(key)) {}
  std::string key;
};

namespace Data {

/// The largest JSON record file read, in bytes.
inline constexpr std::uintmax_t kMaxRecordBytes = 64 * 1024;
/// The longest text a record field may hold.
inline constexpr size_t kMaxTextLength = 256;

/// The folder of the authored data (the runtime's option, else the configured default).
std::filesystem::path Root();
std::filesystem::path PathOf(std::string_view relative);

/// "file:line: reason".
std::string Describe(const std::filesystem::path& file, int line, std::string_view reason);
/// "file:line: field: reason".
std::string Describe(const std::filesystem::path& file, int line, std::string_view field, std::string_view reason);

/// The 1-based line of `"key"` in `text`, or 1. A dotted key ("rewarded.enabled") is looked for
/// part by part, each after the one before.
int LineOfKey(std::string_view text, std::string_view key);

/// The whole of `file`, refused when it is not a regular file, is larger than `maxBytes`, or
/// (with `folder` given) lies outside `folder` once symbolic links are followed.
Result<std::string> ReadFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                             const std::filesystem::path& folder = {});

/// Parses JSON text; any failure (syntax, a number beyond the range of a double) comes back
/// as "file:line: field: reason", the field being the last key before the fault.
Result<nlohmann::json> ParseJson(const std::filesystem::path& file, const std::string& text);
Result<nlohmann::json> ReadJson(const std::filesystem::path& file);

/// The value under `key`, or a DataFieldError naming it. `path` prefixes the key in messages.
const nlohmann::json& Field(const nlohmann::json& object, const std::string& key, const std::string& path = {});

// Checked readers of one field; each throws DataFieldError naming the field.
std::string Text(const nlohmann::json& object, const std::string& key, const std::string& path = {});
bool Flag(const nlohmann::json& object, const std::string& key, const std::string& path = {});
/// A finite number from `minimum` to `maximum`.
double Number(const nlohmann::json& object, const std::string& key, double minimum, double maximum,
              const std::string& path = {});
/// A whole number (no fraction, no exponent) from `minimum` to `maximum`.
int32_t Whole(const nlohmann::json& object, const std::string& key, int32_t minimum, int32_t maximum,
              const std::string& path = {});
/// The same checks for a value already found (map entries); `key` names it in messages.
int32_t WholeValue(const nlohmann::json& value, const std::string& key, int32_t minimum, int32_t maximum);

using RecordParser = std::function<void(const nlohmann::json& record, const std::filesystem::path& file)>;
/// Reads every *.json file directly in `Root()/folder`, in file-name order, and hands each record
/// to `parse`, which throws DataFieldError or a JSON error for bad contents. Stops at the first
/// bad file with its path, line, field and reason. A missing folder is an error too. With
/// `problems`, every bad file is added to it and the others are still read (a data check).
Status LoadFolder(std::string_view folder, const RecordParser& parse, std::vector<std::string>* problems = nullptr);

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
