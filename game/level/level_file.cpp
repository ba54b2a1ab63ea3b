#include "game/level/level_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/data.h"

namespace LevelControl {

using engine::Error;
using engine::Result;
using ResourceBehaviour::ResourceType;
namespace fs = std::filesystem;

namespace {

std::string Trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::optional<ResourceType> ParseResource(const std::string& word) {
  const std::string w = Lower(word);
  if (w == "iron") return ResourceType::Iron;
  if (w == "stone") return ResourceType::Stone;
  if (w == "wood") return ResourceType::Wood;
  return std::nullopt;
}

std::optional<double> ParseNumber(const std::string& word) {
  try {
    size_t used = 0;
    const double v = std::stod(word, &used);
    if (used != word.size()) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// The characters every level knows without a legend.
std::map<char, CellSpec> BuiltInLegend() {
  std::map<char, CellSpec> l;
  l['.'] = {CellKind::Ground};
  l['~'] = {CellKind::Water};
  l['-'] = {CellKind::Empty};
  l['T'] = {CellKind::Tower};
  l['I'] = {CellKind::Resource, ResourceType::Iron, 5, 10.0f, {}};
  l['S'] = {CellKind::Resource, ResourceType::Stone, 5, 10.0f, {}};
  l['W'] = {CellKind::Resource, ResourceType::Wood, 4, 10.0f, {}};
  l['f'] = {CellKind::Decoration, ResourceType::Stone, 0, 0.0f, "flowers"};
  l['b'] = {CellKind::Decoration, ResourceType::Stone, 0, 0.0f, "bush"};
  l['r'] = {CellKind::Decoration, ResourceType::Stone, 0, 0.0f, "pebbles"};
  return l;
}

class Parser {
 public:
  Parser(const fs::path& path, const std::string& text) : _path(path), _text(text) {}

  Result<LevelFile> Run() {
    LevelFile level;
    level.path = _path;
    level.name = _path.stem().string();
    level.income = {{ResourceType::Iron, 1.0f}, {ResourceType::Wood, 1.0f}, {ResourceType::Stone, 1.0f}};
    level.stock = {{ResourceType::Iron, 0}, {ResourceType::Wood, 0}, {ResourceType::Stone, 0}};
    auto legend = BuiltInLegend();

    enum class Section { Header, Legend, Map } section = Section::Header;
    std::vector<std::pair<int, std::string>> rows;  // (line number, text), top line first
    std::map<std::string, int> seenKeys;
    std::istringstream in(_text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
      ++line;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      if (section == Section::Map) {
        std::string row = raw;
        row.erase(std::find_if(row.rbegin(), row.rend(), [](unsigned char c) { return !std::isspace(c); }).base(),
                  row.end());
        if (row.empty() || row.front() == '#') continue;
        rows.emplace_back(line, row);
        continue;
      }
      const std::string s = Trim(raw);
      if (s.empty() || s.front() == '#') continue;
      if (Lower(s) == "legend:") {
        section = Section::Legend;
        continue;
      }
      if (Lower(s) == "map:") {
        section = Section::Map;
        continue;
      }
      if (section == Section::Legend) {
        if (auto e = LegendEntry(s, line, legend)) return *e;
        continue;
      }
      const size_t colon = s.find(':');
      if (colon == std::string::npos) return Fail(line, "expected \"key: value\", \"legend:\" or \"map:\"");
      const std::string key = Lower(Trim(s.substr(0, colon)));
      const std::string value = Trim(s.substr(colon + 1));
      if (seenKeys.count(key)) return Fail(line, "\"" + key + "\" is given twice (first on line " +
                                                     std::to_string(seenKeys[key]) + ")");
      seenKeys[key] = line;
      if (key == "name") {
        level.name = value;
      } else if (key == "tutorial") {
        const std::string v = Lower(value);
        if (v == "yes" || v == "true") {
          level.isTutorial = true;
        } else if (v == "no" || v == "false") {
          level.isTutorial = false;
        } else {
          return Fail(line, "tutorial must be yes or no");
        }
      } else if (key == "income" || key == "stock") {
        std::vector<std::pair<ResourceType, double>> entries;
        if (auto e = ResourceList(value, line, entries)) return *e;
        if (key == "income") {
          level.income.clear();
          for (auto& [t, v] : entries) {
            if (v < 0) return Fail(line, "an income interval cannot be negative");
            level.income.emplace_back(t, static_cast<float>(v));
          }
        } else {
          level.stock.clear();
          for (auto& [t, v] : entries) {
            if (v < 0 || v != static_cast<int>(v)) return Fail(line, "a starting stock is a whole number, 0 or more");
            level.stock.emplace_back(t, static_cast<int>(v));
          }
        }
      } else {
        return Fail(line, "unknown key \"" + key + "\" (known: name, tutorial, income, stock)");
      }
    }

    if (section != Section::Map) return Fail(line, "the file has no \"map:\" section");
    if (rows.empty()) return Fail(line, "the map is empty: a level needs at least one tile");
    const size_t width = rows.front().second.size();
    for (const auto& [rowLine, row] : rows) {
      if (row.size() != width)
        return Fail(rowLine, "row is " + std::to_string(row.size()) + " characters wide, the first row " +
                                 std::to_string(width) + ": every row must be as wide");
      for (size_t x = 0; x < row.size(); ++x)
        if (!legend.count(row[x]))
          return Fail(rowLine, std::string("unknown character '") + row[x] + "' in column " + std::to_string(x + 1) +
                                   " (not in the legend)");
    }
    level.width = static_cast<int>(width);
    level.depth = static_cast<int>(rows.size());
    level.cells.assign(rows.size(), {});
    for (size_t i = 0; i < rows.size(); ++i) {
      auto& cells = level.cells[rows.size() - 1 - i];  // the last line is nearest the player
      for (char c : rows[i].second) cells.push_back(legend[c]);
    }
    if (level.CountOf(CellKind::Empty) == level.width * level.depth)
      return Fail(rows.front().first, "the map has no tiles, only empty cells");
    return level;
  }

 private:
  Error Fail(int line, const std::string& reason) const { return Error{engine::Data::Describe(_path, line, reason)}; }

  std::optional<Error> ResourceList(const std::string& value, int line,
                                    std::vector<std::pair<ResourceType, double>>& out) {
    std::istringstream parts(value);
    std::vector<ResourceType> seen;
    for (std::string part; std::getline(parts, part, ',');) {
      const auto words = Words(part);
      if (words.size() != 2) return Fail(line, "expected \"Kind number\" entries separated by commas, got \"" + Trim(part) + "\"");
      auto type = ParseResource(words[0]);
      if (!type) return Fail(line, "unknown resource \"" + words[0] + "\" (Iron, Stone or Wood)");
      auto number = ParseNumber(words[1]);
      if (!number) return Fail(line, "\"" + words[1] + "\" is not a number");
      if (std::find(seen.begin(), seen.end(), *type) != seen.end())
        return Fail(line, std::string(ResourceBehaviour::ResourceName(*type)) + " is listed twice");
      seen.push_back(*type);
      out.emplace_back(*type, *number);
    }
    if (out.empty()) return Fail(line, "expected at least one \"Kind number\" entry");
    return std::nullopt;
  }

  std::optional<Error> LegendEntry(const std::string& s, int line, std::map<char, CellSpec>& legend) {
    // "x = kind [arguments]"
    const size_t eq = s.find('=');
    const std::string symbol = eq == std::string::npos ? "" : Trim(s.substr(0, eq));
    if (symbol.size() != 1 || std::isspace(static_cast<unsigned char>(symbol[0])) || symbol[0] == '#')
      return Fail(line, "a legend entry is \"<one character> = <kind> [arguments]\"");
    const auto words = Words(s.substr(eq + 1));
    if (words.empty()) return Fail(line, "the legend entry names no kind");
    const std::string kind = Lower(words[0]);
    CellSpec cell;
    auto arity = [&](size_t n) { return words.size() == n + 1; };
    if (kind == "ground" && arity(0)) {
      cell.kind = CellKind::Ground;
    } else if (kind == "water" && arity(0)) {
      cell.kind = CellKind::Water;
    } else if (kind == "empty" && arity(0)) {
      cell.kind = CellKind::Empty;
    } else if (kind == "tower" && arity(0)) {
      cell.kind = CellKind::Tower;
    } else if (kind == "decoration" && arity(1)) {
      cell.kind = CellKind::Decoration;
      cell.decoration = words[1];
    } else if (kind == "resource" && arity(3)) {
      cell.kind = CellKind::Resource;
      auto type = ParseResource(words[1]);
      if (!type) return Fail(line, "unknown resource \"" + words[1] + "\" (Iron, Stone or Wood)");
      auto amount = ParseNumber(words[2]);
      auto respawn = ParseNumber(words[3]);
      if (!amount || *amount != static_cast<int>(*amount) || *amount < 0 || *amount > 10)
        return Fail(line, "a resource amount is a whole number from 0 to 10");
      if (!respawn || *respawn < 0 || *respawn > 60) return Fail(line, "a respawn time is 0 to 60 seconds");
      cell.resource = *type;
      cell.amount = static_cast<int>(*amount);
      cell.respawnTime = static_cast<float>(*respawn);
    } else {
      return Fail(line, "unknown legend entry: use ground, water, empty, tower, \"decoration <name>\" or "
                        "\"resource <Iron|Stone|Wood> <amount> <respawn seconds>\"");
    }
    legend[symbol[0]] = cell;
    return std::nullopt;
  }

  fs::path _path;
  const std::string& _text;
};

Result<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{engine::Data::Describe(path, 0, "cannot be opened")};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int LevelFile::CountOf(CellKind kind) const {
  int n = 0;
  for (const auto& row : cells)
    for (const auto& c : row)
      if (c.kind == kind) ++n;
  return n;
}

Result<LevelFile> ParseLevel(const fs::path& path, const std::string& text) { return Parser(path, text).Run(); }

Result<LevelFile> LoadLevel(const fs::path& path) {
  auto text = ReadText(path);
  if (!text) return Error{text.ErrorMessage()};
  return ParseLevel(path, text.Value());
}

Result<std::vector<LevelFile>> LoadLevelList(const fs::path& listFile) {
  auto text = ReadText(listFile);
  if (!text) return Error{text.ErrorMessage()};
  std::vector<LevelFile> levels;
  std::istringstream in(text.Value());
  std::string raw;
  int line = 0;
  int lastLine = 0;
  while (std::getline(in, raw)) {
    ++line;
    const std::string name = Trim(raw);
    if (name.empty() || name.front() == '#') continue;
    // Names stay inside the list's folder.
    const fs::path rel(name);
    if (rel.is_absolute() || name.find("..") != std::string::npos)
      return Error{engine::Data::Describe(listFile, line, "a level is named by a file in the list's own folder")};
    auto level = LoadLevel(listFile.parent_path() / rel);
    if (!level) return Error{level.ErrorMessage()};
    levels.push_back(std::move(level.Value()));
    lastLine = line;
  }
  if (levels.empty()) return Error{engine::Data::Describe(listFile, line, "the list names no level")};
  int lastTutorial = -1;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].isTutorial) lastTutorial = static_cast<int>(i);
  if (lastTutorial < 0)
    return Error{engine::Data::Describe(listFile, lastLine,
                                        "the list holds no tutorial level (later passes skip up to the last one)")};
  if (lastTutorial == static_cast<int>(levels.size()) - 1)
    return Error{engine::Data::Describe(
        listFile, lastLine, "no level follows the last tutorial level, so no level could be played after the first pass")};
  return levels;
}

}  // namespace LevelControl
