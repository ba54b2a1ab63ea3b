#include "engine/core/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/settings.h"

namespace engine {

namespace fs = std::filesystem;

Prefs::Prefs(fs::path file) : _file(std::move(file)) {
  if (!_file.empty()) Load();
}

Prefs& Prefs::Current() { return Runtime::Current().GetPrefs(); }

void Prefs::Load() {
  std::error_code ec;
  if (!fs::exists(_file, ec)) return;
  std::ifstream in(_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string reason;
  try {
    auto j = nlohmann::json::parse(text.str());
    if (!j.is_object()) {
      reason = "the file does not hold a JSON object";
    } else {
      for (auto& [key, v] : j.items()) {
        if (const auto range = RangeOf(key)) {
          const bool fits = v.is_number_integer() && v.get<int64_t>() >= range->min && v.get<int64_t>() <= range->max;
          if (!fits) {
            Log::Warning("prefs: ignoring key \"", key, "\" in ", _file.string(), ": not an integer from ", range->min,
                         " to ", range->max);
            continue;
          }
        }
        if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
          _values[key] = static_cast<int32_t>(v.get<int64_t>());
        else if (v.is_number_float())
          _values[key] = v.get<float>();
        else if (v.is_string())
          _values[key] = v.get<std::string>();
        else
          Log::Warning("prefs: ignoring key \"", key, "\" in ", _file.string(), ": not an integer, float or text");
      }
      return;
    }
  } catch (const nlohmann::json::exception& e) {
    reason = e.what();
  }
  _values.clear();
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  fs::path aside = _file;
  aside += ".unreadable-" + std::to_string(stamp);
  for (int n = 2; fs::exists(aside, ec); ++n) {  // never overwrite an earlier one
    aside = _file;
    aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(n);
  }
  fs::rename(_file, aside, ec);
  Log::Warning("prefs: ", _file.string(), " could not be read (", reason, "); moved it to ", aside.string(),
               " and started from defaults");
}

std::optional<Prefs::IntRange> Prefs::RangeOf(const std::string& key) {
  if (const IntSetting* setting = settings::Find(key)) return IntRange{setting->min, setting->max};
  return std::nullopt;
}

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return defaultValue;
}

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
  for (const auto& [key, v] : _values) std::visit([&](const auto& x) { j[key] = x; }, v);
  const std::string text = j.dump(2) + "\n";

  const fs::path dir = _file.has_parent_path() ? _file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path tmp = _file;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return SysError("cannot create", tmp);
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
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
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  _dirty = false;
  return Status::Success();
}

}  // namespace engine
