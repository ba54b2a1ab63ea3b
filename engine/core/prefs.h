#pragma once
// The preference store: integers, floats and texts under text keys, kept in prefs.json in the save
// folder. Changes are written at the end of the frame in which they were made (and on Save):
// the whole file goes to a temporary file in the same folder, is synced, renamed over the old
// one, and the folder is synced, so a crash leaves either the old file or the new one.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/result.h"

namespace engine {

class Prefs {
 public:
  /// Reads `file` if it exists. An unreadable file is moved aside (logged) and the store starts
  /// empty. An empty path keeps everything in memory.
  explicit Prefs(std::filesystem::path file = {});

  /// The store of the current runtime.
  static Prefs& Current();

  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  void SetInt(const std::string& key, int32_t value);
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  void SetString(const std::string& key, std::string value);
  bool HasKey(const std::string& key) const { return _values.count(key) != 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Writes the file now if anything changed since the last write.
  Status Save();
  bool Dirty() const { return _dirty; }

  /// The integers a key may hold, for keys that declare one (the settings, engine/core/
  /// settings.h); reading drops a stored value outside it, or of another type, with a warning.
  struct IntRange {
    int32_t min;
    int32_t max;
  };
  static std::optional<IntRange> RangeOf(const std::string& key);
  const std::filesystem::path& File() const { return _file; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Load();
  std::filesystem::path _file;
  std::map<std::string, Value> _values;
  bool _dirty = false;
};

}  // namespace engine
