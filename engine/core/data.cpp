#include "engine/core/data.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/runtime.h"

namespace engine::Data {

namespace fs = std::filesystem;

fs::path Root() {
  if (Runtime::Exists() && !Runtime::Current().Options().dataDir.empty()) return Runtime::Current().Options().dataDir;
  return fs::path(BF_CONTENT_DIR);
}

fs::path PathOf(std::string_view relative) { return Root() / fs::path(relative); }

std::string Describe(const fs::path& file, int line, std::string_view reason) {
  std::ostringstream out;
  out << file.string() << ":" << line << ": " << reason;
  return out.str();
}

int LineOfKey(std::string_view text, std::string_view key) {
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted.push_back('"');
  quoted.append(key);
  quoted.push_back('"');
  const size_t at = text.find(quoted);
  if (at == std::string_view::npos) return 1;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

namespace {
Result<std::string> ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{Describe(file, 0, "cannot be opened")};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int LineOfByte(std::string_view text, size_t byte) {
  byte = std::min(byte, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}
}  // namespace

Result<nlohmann::json> ReadJson(const fs::path& file) {
  auto text = ReadText(file);
  if (!text) return Error{text.ErrorMessage()};
  try {
    return nlohmann::json::parse(text.Value());
  } catch (const nlohmann::json::parse_error& e) {
    const size_t byte = e.byte > 0 ? e.byte - 1 : 0;
    return Error{Describe(file, LineOfByte(text.Value(), byte), e.what())};
  }
}

const nlohmann::json& Field(const nlohmann::json& object, const std::string& key) {
  if (!object.is_object()) throw DataFieldError(key, "expected an object holding \"" + key + "\"");
  auto it = object.find(key);
  if (it == object.end()) throw DataFieldError(key, "missing field \"" + key + "\"");
  return *it;
}

Status LoadFolder(std::string_view folder, const RecordParser& parse) {
  const fs::path dir = PathOf(folder);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Error{Describe(dir, 0, "no such data folder")};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  for (const auto& file : files) {
    auto text = ReadText(file);
    if (!text) return Error{text.ErrorMessage()};
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(text.Value());
    } catch (const nlohmann::json::parse_error& e) {
      const size_t byte = e.byte > 0 ? e.byte - 1 : 0;
      return Error{Describe(file, LineOfByte(text.Value(), byte), e.what())};
    }
    try {
      parse(j, file);
    } catch (const DataFieldError& e) {
      return Error{Describe(file, LineOfKey(text.Value(), e.key), e.what())};
    } catch (const nlohmann::json::exception& e) {
      return Error{Describe(file, 1, e.what())};
    }
  }
  return Status::Success();
}

}  // namespace engine::Data
