#pragma once
// The preference store: integers, floats and texts under text keys, kept in prefs.json in the save
// folder. Changes are written at the end of the frame in which they were made (and on Save):
// the whole file goes to a temporary file in the same folder, is synced, renamed over the old
// one, and the folder is synced, so a crash leaves either the old file or the new one.
//
// What is read is checked: a file over kMaxFileBytes or one that is not a JSON object is moved
// aside and the store starts empty; a value that breaks its key's rule (wrong type, out of range,
// see Register) is dropped, so the key reads as its default, with one warning naming the key,
// after the file was copied aside once. Every other key is kept.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "engine/core/result.h"

namespace engine {

/// What the value of one key must be: its type and, for numbers, its range (for texts, the
/// longest length).
struct PrefsRule {
  enum class Kind { Int, Float, String };
  Kind kind = Kind::Int;
  double minimum = std::numeric_limits<int32_t>::min();
  double maximum = std::numeric_limits<int32_t>::max();

  static PrefsRule Int(int32_t minimum, int32_t maximum = std::numeric_limits<int32_t>::max()) {
    return {Kind::Int, static_cast<double>(minimum), static_cast<double>(maximum)};
  }
  static PrefsRule Float(float minimum, float maximum) {
    return {Kind::Float, static_cast<double>(minimum), static_cast<double>(maximum)};
  }
  static PrefsRule String(size_t longest) { return {Kind::String, 0.0, static_cast<double>(longest)}; }
  /// "a whole number from 1 to 2147483647", for messages.
  std::string Describe() const;
};

/// a + b, held at the ends of the 32-bit range instead of overflowing (counters).
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

class Prefs {
 public:
  /// A larger prefs.json is set aside unread.
  static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

  /// Adds `key` to the table of checked keys, for every store: values read from a file that break
  /// `rule` are dropped with a warning. Applies to the current runtime's store at once when there
  /// is one (a key registered after the file was read), else to every store read later. Callers
  /// register at static initialisation or before the runtime starts.
  static void Register(const std::string& key, PrefsRule rule);
  /// The rule of `key`, if it has one.
  static const PrefsRule* RuleOf(const std::string& key);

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
  const std::filesystem::path& File() const { return _file; }

 private:
  using Value = std::variant<int32_t, float, std::string>;
  void Load();
  /// Drops the value of `key` if it breaks `rule`; true when it did.
  bool Enforce(const std::string& key, const PrefsRule& rule);
  /// Copies the file aside (once per store) and warns that `key` was not `expected`.
  void Drop(const std::string& key, const std::string& expected);
  void MoveAside(const std::string& reason);
  std::filesystem::path AsideName(const std::string& tag) const;
  std::filesystem::path _copiedAside;
  std::filesystem::path _file;
  std::map<std::string, Value> _values;
  bool _dirty = false;
};

}  // namespace engine
