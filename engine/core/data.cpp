/*
 * Reads and checks JSON records under one data folder, turning failures into messages that give
 * file, line and field. LoadFolder drives the path: ReadFile fetches the bytes within a limit,
 * ParseJson builds the value, and the caller's parser pulls fields out through Text, Flag, Number
 * and Whole. Those readers know neither file nor line, so they throw DataFieldError with a dotted
 * key; LoadFolder catches it and has LineOfKey find the line in the text. File and syntax failures
 * travel as returned errors instead.
 */
#include "engine/core/data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/runtime.h"

namespace engine::Data {

namespace fs = std::filesystem;
using nlohmann::json;

// Works without a Runtime too: the path fixed at build time serves then, and also when the dataDir
// option is empty.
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

std::string Describe(const fs::path& file, int line, std::string_view field, std::string_view reason) {
  std::ostringstream out;
  out << file.string() << ":" << line << ": " << field << ": " << reason;
  return out.str();
}

namespace {

int LineOfByte(std::string_view text, size_t byte) {
  byte = std::min(byte, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

// The last object key that starts before `byte`: the field a syntax fault sits in or after.
std::string KeyBefore(std::string_view text, size_t byte) {
  std::string last = "(top level)";
  byte = std::min(byte, text.size());
  for (size_t i = 0; i < byte; ++i) {
    if (text[i] != '"') continue;
    // Find the closing quote, stepping two over a backslash so that an escaped quote does not end
    // the string.
    size_t end = i + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) break;
    size_t after = end + 1;
    while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
    // Only a string followed by a colon is a key; others are values. Overlong keys are passed over
    // to keep the message short.
    if (after < text.size() && text[after] == ':' && end - i - 1 <= kMaxTextLength)
      last = std::string(text.substr(i + 1, end - i - 1));
    // Go on after the closing quote, or it would be taken for the start of another string.
    i = end;
  }
  return last;
}

// Path "stats" and key "hp" give "stats.hp", the dotted form LineOfKey takes apart.
std::string Named(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

}  // namespace

// Follows the dotted key part by part, each search starting after the last match: for "stats.hp",
// the "hp" found is one that comes after "stats". When a part is not found, the line of the part
// before it is the answer, or 1 if there is none.
int LineOfKey(std::string_view text, std::string_view key) {
  size_t from = 0;
  size_t at = std::string_view::npos;
  while (!key.empty()) {
    const size_t dot = key.find('.');
    const std::string_view part = key.substr(0, dot);
    std::string quoted;
    quoted.reserve(part.size() + 2);
    quoted.push_back('"');
    quoted.append(part);
    quoted.push_back('"');
    const size_t found = text.find(quoted, from);
    if (found == std::string_view::npos) break;
    at = found;
    from = found + quoted.size();
    key = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
  }
  if (at == std::string_view::npos) return 1;
  return LineOfByte(text, at);
}

// An empty `folder` skips the check on where the file really lies. The text comes back as raw
// bytes, line endings untouched.
Result<std::string> ReadFile(const fs::path& file, std::uintmax_t maxBytes, const fs::path& folder) {
  std::error_code ec;
  if (!folder.empty()) {
    // Where the file really is, links followed, must lie inside where it is looked for.
    const fs::path real = fs::weakly_canonical(file, ec);
    // Skipped after a failure, since a second call that succeeds would clear the first one's
    // error.
    const fs::path home = ec ? fs::path() : fs::weakly_canonical(folder, ec);
    if (ec) return Error{Describe(file, 0, "file", "cannot be opened")};
    // From /data, the file /data/a.json gives "a.json" and /data2/a.json gives "../data2/a.json".
    // Comparing whole path parts keeps /data2 from passing as inside /data, which a string prefix
    // would allow.
    const fs::path rel = real.lexically_relative(home);
    if (rel.empty() || *rel.begin() == "..")
      return Error{Describe(file, 0, "file", "leads outside the data folder " + folder.string() + " (a link?)")};
  }
  if (!fs::is_regular_file(file, ec)) {
    if (!fs::exists(file, ec)) return Error{Describe(file, 0, "file", "cannot be opened")};
    return Error{Describe(file, 0, "file", "is not a regular file")};
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return Error{Describe(file, 0, "file", "cannot be opened")};
  if (size > maxBytes)
    return Error{Describe(file, 0, "file", "is " + std::to_string(size) + " bytes, larger than the limit of " +
                                               std::to_string(maxBytes))};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{Describe(file, 0, "file", "cannot be opened")};
  // One byte over the limit: a file of exactly maxBytes still passes, while a larger one shows
  // itself by filling the extra byte.
  std::string text(static_cast<size_t>(maxBytes) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the stream's fail state even when all went well, so the
  // count tells what arrived.
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > maxBytes)  // grew since it was measured
    return Error{Describe(file, 0, "file", "larger than the limit of " + std::to_string(maxBytes) + " bytes")};
  return text;
}

Result<json> ParseJson(const fs::path& file, const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1; the helpers want an index from 0.
    const size_t byte = e.byte > 0 ? static_cast<size_t>(e.byte - 1) : 0;
    // The parser's message quotes what it read, which may be a secret: only the position.
    return Error{Describe(file, LineOfByte(text, byte), KeyBefore(text, byte), "not valid JSON (parse error)")};
  } catch (const json::exception& e) {
    // A number beyond the range of a double; the message quotes the number, so find it again.
    const std::string what = e.what();
    // Stands when the number cannot be found again: the end of the text is reported.
    size_t byte = text.size();
    const size_t open = what.find('\'');
    const size_t close = open == std::string::npos ? std::string::npos : what.find('\'', open + 1);
    if (close != std::string::npos) {
      const size_t found = text.find(what.substr(open + 1, close - open - 1));
      if (found != std::string::npos) byte = found;
    }
    return Error{Describe(file, LineOfByte(text, byte), KeyBefore(text, byte),
                          "not valid JSON (a number beyond the range of a double)")};
  } catch (const std::exception&) {
    return Error{Describe(file, 1, "(top level)", "not valid JSON")};
  }
}

Result<json> ReadJson(const fs::path& file) {
  auto text = ReadFile(file, kMaxRecordBytes);
  if (!text) return Error{text.ErrorMessage()};
  return ParseJson(file, text.Value());
}

// The reference points into `object`, which must outlive it. A JSON null counts as present and is
// left to the caller's type check.
const json& Field(const json& object, const std::string& key, const std::string& path) {
  if (!object.is_object()) {
    const std::string where = path.empty() ? key : path;
    throw DataFieldError(where, "expected an object holding \"" + key + "\"");
  }
  auto it = object.find(key);
  if (it == object.end()) throw DataFieldError(Named(path, key), "missing field \"" + key + "\"");
  return *it;
}

std::string Text(const json& object, const std::string& key, const std::string& path) {
  const json& v = Field(object, key, path);
  if (!v.is_string()) throw DataFieldError(Named(path, key), "\"" + key + "\" must be a text (a JSON string)");
  const auto& s = v.get_ref<const std::string&>();
  if (s.size() > kMaxTextLength)
    throw DataFieldError(Named(path, key), "longer than " + std::to_string(kMaxTextLength) + " characters");
  if (s.find('\0') != std::string::npos) throw DataFieldError(Named(path, key), "holds a NUL character");
  return s;
}

bool Flag(const json& object, const std::string& key, const std::string& path) {
  const json& v = Field(object, key, path);
  if (!v.is_boolean()) throw DataFieldError(Named(path, key), "\"" + key + "\" must be true or false");
  return v.get<bool>();
}

double Number(const json& object, const std::string& key, double minimum, double maximum, const std::string& path) {
  const json& v = Field(object, key, path);
  if (!v.is_number()) throw DataFieldError(Named(path, key), "\"" + key + "\" must be a number");
  const double n = v.get<double>();
  // NaN would pass both comparisons, hence the separate test. Both bounds are inclusive.
  if (!std::isfinite(n) || n < minimum || n > maximum) {
    std::ostringstream reason;
    reason << "must be a number from " << minimum << " to " << maximum;
    throw DataFieldError(Named(path, key), reason.str());
  }
  return n;
}

// `key` only names the value in errors. A number written 3.0 is refused, as the parser stores it
// as floating point.
int32_t WholeValue(const json& v, const std::string& key, int32_t minimum, int32_t maximum) {
  const std::string range = " from " + std::to_string(minimum) + " to " + std::to_string(maximum);
  if (!v.is_number_integer()) throw DataFieldError(key, "must be a whole number" + range);
  // Compared before narrowing: an unsigned value may lie beyond every signed type.
  int64_t n = 0;
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    // 4294967297 cut to 32 bits would become 1 and pass the range check; here it is refused first.
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) throw DataFieldError(key, "must be a whole number" + range);
    n = static_cast<int64_t>(u);
  } else {
    n = v.get<int64_t>();
  }
  if (n < minimum || n > maximum) throw DataFieldError(key, "must be a whole number" + range);
  return static_cast<int32_t>(n);
}

int32_t Whole(const json& object, const std::string& key, int32_t minimum, int32_t maximum, const std::string& path) {
  return WholeValue(Field(object, key, path), Named(path, key), minimum, maximum);
}

// With `problems` null the first bad file ends the load; otherwise every message is appended and
// the remaining files are still parsed. Either way the first error is returned, and records
// already handed to `parse` are not taken back.
Status LoadFolder(std::string_view folder, const RecordParser& parse, std::vector<std::string>* problems) {
  const fs::path dir = PathOf(folder);
  std::error_code ec;
  std::optional<Error> first;
  // Stops at the first bad file, or notes it and goes on when asked for every problem.
  auto bad = [&](Error e) {
    // Copied before the move below may empty the message.
    if (problems != nullptr) problems->push_back(e.message);
    if (!first) first = std::move(e);
    return problems == nullptr;
  };
  if (!fs::is_directory(dir, ec)) {
    bad(Error{Describe(dir, 0, "no such data folder")});
    return *first;
  }
  // Links are listed even when their target is gone, so that ReadFile reports them instead of
  // their being left out silently.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".json" && (entry.is_regular_file(ec) || entry.is_symlink(ec)))
      files.push_back(entry.path());
  // Directory order is unspecified; sorting by name fixes the order of the records and which error
  // comes first.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  for (const auto& file : files) {
    // The boundary is Root(), not `dir`: a link may lead to another folder of the data, but not
    // out of it.
    auto text = ReadFile(file, kMaxRecordBytes, Root());
    if (!text) {
      if (bad(Error{text.ErrorMessage()})) break;
      continue;
    }
    auto j = ParseJson(file, text.Value());
    if (!j) {
      if (bad(Error{j.ErrorMessage()})) break;
      continue;
    }
    try {
      parse(j.Value(), file);
    } catch (const DataFieldError& e) {
      if (bad(Error{Describe(file, LineOfKey(text.Value(), e.key), e.key, e.what())})) break;
    } catch (const std::exception& e) {
      // A reader that asked the JSON value for the wrong type; what it says names the type only.
      if (bad(Error{Describe(file, 1, "(record)", e.what())})) break;
    }
  }
  // A folder without .json files reaches this with no error and counts as success.
  if (first) return *first;
  return Status::Success();
}

}  // namespace engine::Data
