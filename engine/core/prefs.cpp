/*
 * Keeps typed values in a map that is filled from a JSON file at construction and written back by
 * Save(). Load() turns each JSON entry into one of three types, then runs the shared rule table
 * over the result through Enforce(), and Drop() reports what is refused. A file that cannot be
 * used as a whole goes through MoveAside() instead. Setters and deletions mark the store dirty,
 * and Save() writes nothing until that has happened. Rules belong to the process, values to each
 * store.
 */
#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <vector>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

namespace fs = std::filesystem;

Prefs::Prefs(fs::path file) : _file(std::move(file)) {
  if (!_file.empty()) Load();
}

Prefs& Prefs::Current() { return Runtime::Current().GetPrefs(); }

namespace {

// A function-local static, so a key registered from another file's static initialiser finds the
// table already built.
std::map<std::string, PrefsRule>& Rules() {
  static std::map<std::string, PrefsRule> rules;
  return rules;
}

// Ten digits print 2147483647 in full; the stream's default of six would give 2.14748e+09.
std::string Number(double v) {
  std::ostringstream out;
  out << std::setprecision(10) << v;
  return out.str();
}

bool Breaks(const std::variant<int32_t, float, std::string>& value, const PrefsRule& rule) {
  switch (rule.kind) {
    case PrefsRule::Kind::Int: {
      const auto* v = std::get_if<int32_t>(&value);
      return v == nullptr || *v < rule.minimum || *v > rule.maximum;
    }
    case PrefsRule::Kind::Float: {
      // A whole number is a fine float.
      double d = 0.0;
      if (const auto* f = std::get_if<float>(&value)) d = *f;
      else if (const auto* i = std::get_if<int32_t>(&value)) d = *i;
      else return true;
      return !std::isfinite(d) || d < rule.minimum || d > rule.maximum;
    }
    case PrefsRule::Kind::String: {
      const auto* v = std::get_if<std::string>(&value);
      return v == nullptr || static_cast<double>(v->size()) > rule.maximum;
    }
  }
  return true;
}

}  // namespace

std::string PrefsRule::Describe() const {
  switch (kind) {
    case Kind::Int: return "a whole number from " + Number(minimum) + " to " + Number(maximum);
    case Kind::Float: return "a number from " + Number(minimum) + " to " + Number(maximum);
    case Kind::String: return "a text of at most " + Number(maximum) + " characters";
  }
  return {};
}

void Prefs::Register(const std::string& key, PrefsRule rule) {
  Rules()[key] = rule;
  if (Runtime::Exists()) Runtime::Current().GetPrefs().Enforce(key, rule);
}

const PrefsRule* Prefs::RuleOf(const std::string& key) {
  auto it = Rules().find(key);
  return it == Rules().end() ? nullptr : &it->second;
}

// Puts the tag and the time in seconds after the file name, as in prefs.json.invalid-100, then
// tries prefs.json.invalid-100-2 and so on while the name is taken.
fs::path Prefs::AsideName(const std::string& tag) const {
  std::error_code ec;
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  fs::path aside = _file;
  aside += "." + tag + "-" + std::to_string(stamp);
  for (int n = 2; fs::exists(aside, ec); ++n) {  // never overwrite an earlier one
    aside = _file;
    aside += "." + tag + "-" + std::to_string(stamp) + "-" + std::to_string(n);
  }
  return aside;
}

void Prefs::MoveAside(const std::string& reason) {
  std::error_code ec;
  // An exception can leave Load() with some entries already stored, and none of them may outlive
  // the file.
  _values.clear();
  const fs::path aside = AsideName("unreadable");
  fs::rename(_file, aside, ec);
  Log::Warning("prefs: ", _file.string(), " could not be read (", reason, "); moved it to ", aside.string(),
               " and started from defaults");
}

bool Prefs::Enforce(const std::string& key, const PrefsRule& rule) {
  auto it = _values.find(key);
  if (it == _values.end() || !Breaks(it->second, rule)) return false;
  // Erasing does not mark the store dirty, so the refused value stays in the file until some other
  // change is saved.
  _values.erase(it);
  Drop(key, rule.Describe());
  return true;
}

void Prefs::Drop(const std::string& key, const std::string& expected) {
  std::error_code ec;
  // A failed copy also fills _copiedAside, so the attempt is not repeated for the next key and
  // later warnings show the same outcome.
  if (_copiedAside.empty() && !_file.empty() && fs::exists(_file, ec)) {
    // Kept as it was, before anything is dropped or written over it.
    _copiedAside = AsideName("invalid");
    fs::copy_file(_file, _copiedAside, ec);
    if (ec) _copiedAside = "(not copied: " + ec.message() + ")";
  }
  Log::Warning("prefs: \"", key, "\" in ", _file.string(), " is not ", expected, "; using its default",
               _copiedAside.empty() ? std::string() : " (the file was copied to " + _copiedAside.string() + ")");
}

void Prefs::Load() {
  std::error_code ec;
  if (!fs::exists(_file, ec)) return;
  const std::uintmax_t size = fs::file_size(_file, ec);
  if (ec || size > kMaxFileBytes) {
    MoveAside(ec ? "not a readable file" : std::to_string(size) + " bytes, over the limit of " +
                                               std::to_string(kMaxFileBytes));
    return;
  }
  std::ifstream in(_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string reason;
  try {
    auto j = nlohmann::json::parse(text.str());
    if (!j.is_object()) {
      reason = "the file does not hold a JSON object";
    } else {
      std::vector<std::string> odd;
      for (auto& [key, v] : j.items()) {
        // The parser holds 5 as unsigned and -5 as signed, so each needs its own range test. The
        // signed branch shuts out unsigned values because 18446744073709551615 read as int64_t
        // would become -1 and pass; it ends up in `odd` instead.
        if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX))
          _values[key] = static_cast<int32_t>(v.get<uint64_t>());
        else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= INT32_MIN &&
                 v.get<int64_t>() <= INT32_MAX)
          _values[key] = static_cast<int32_t>(v.get<int64_t>());
        else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                 std::abs(v.get<double>()) <= std::numeric_limits<float>::max())
          _values[key] = static_cast<float>(v.get<double>());
        else if (v.is_string())
          _values[key] = v.get<std::string>();
        else
          odd.push_back(key);
      }
      for (const auto& [key, rule] : Rules()) Enforce(key, rule);
      // Not a value the store can hold (true, null, a list, a number beyond 32 bits): dropped
      // like a value that breaks its rule.
      for (const auto& key : odd) {
        const PrefsRule* rule = RuleOf(key);
        Drop(key, rule != nullptr ? rule->Describe() : "a whole number of 32 bits, a number or a text");
      }
      return;
    }
  } catch (const std::exception& e) {
    reason = e.what();
  }
  MoveAside(reason);
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return defaultValue;
}

// Rules are not checked here: a value outside its key's range is stored and saved, then dropped at
// the next load.
void Prefs::SetInt(const std::string& key, int32_t value) {
  _values[key] = value;
  _dirty = true;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

void Prefs::SetFloat(const std::string& key, float value) {
  _values[key] = value;
  _dirty = true;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void Prefs::SetString(const std::string& key, std::string value) {
  _values[key] = std::move(value);
  _dirty = true;
}

void Prefs::DeleteKey(const std::string& key) {
  if (_values.erase(key) != 0) _dirty = true;
}

void Prefs::DeleteAll() {
  if (!_values.empty()) _dirty = true;
  _values.clear();
}

namespace {
Error SysError(const std::string& what, const fs::path& path) {
  return Error{what + " " + path.string() + ": " + std::strerror(errno)};
}

// write() may take fewer bytes than asked, so the loop goes on from `done`, and a call interrupted
// by a signal is repeated. On false, errno still holds the cause for SysError().
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

Status Prefs::Save() {
  if (!_dirty || _file.empty()) return Status::Success();
  nlohmann::json j = nlohmann::json::object();
  // Each value is written in the type it holds, so it comes back as that type: a float 1 is
  // written as 1.0, not 1.
  for (const auto& entry : _values) std::visit([&](const auto& x) { j[entry.first] = x; }, entry.second);
  const std::string text = j.dump(2) + "\n";

  const fs::path dir = _file.has_parent_path() ? _file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The temporary file sits beside the target because rename() replaces a file in one step only
  // within a single filesystem.
  fs::path tmp = _file;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SysError("cannot create", tmp);
  // The data must reach the disk before the rename; otherwise a crash could leave the real name on
  // an empty or partial file.
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    // Built before close() and unlink(), which may overwrite errno.
    Error e = SysError("cannot write", tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  }
  ::close(fd);
  if (::rename(tmp.c_str(), _file.c_str()) != 0) {
    Error e = SysError("cannot replace", _file);
    ::unlink(tmp.c_str());
    return e;
  }
  // Syncing the folder makes the rename itself durable. A folder that cannot be opened is not an
  // error, as the new file is already in place.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // Reached only after the rename, so a failed Save() stays dirty and the next call tries again.
  _dirty = false;
  return Status::Success();
}

}  // namespace engine
