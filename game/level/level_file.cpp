/*
 * Turns the text of a level file into a checked LevelFile, and a list file into its levels in play
 * order. A parse starts from default values and a built-in legend, then runs its stages in a fixed
 * order, where later stages rely on what earlier ones have established. The first stage that fails
 * ends the parse with its error. The list reader runs the same parser on the files named in the
 * list. It either stops at the first problem or gathers them, and judges the order of tutorial
 * levels only once nothing has failed.
 */
#include "game/level/level_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/data.h"

// Index:
//   1. words and numbers
//   2. the stages: lines, header, legend, grid, checks
//   3. files and the list

namespace LevelControl {

using engine::Error;
using engine::Result;
using ResourceBehaviour::ResourceType;
namespace fs = std::filesystem;

namespace {

// The limits of the header's numbers.
constexpr double kLongestInterval = 3600.0;
// Holds only for intervals other than 0; Header lets 0 through separately.
constexpr double kShortestInterval = 0.1;
constexpr int kLargestStock = 1000;
// Counted in bytes, so a name with multi-byte characters reaches the limit sooner. It also caps
// decoration names, whose error message in LegendEntry spells out 64: change both together.
constexpr size_t kLongestName = 64;

// --- 1. Words and numbers -------------------------------------------------------------------

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The second search runs from the back, and base() turns its result into the position just after
// the last character kept. A string of blanks is already empty after the first erase.
std::string Trim(std::string s) {
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), [](char c) { return !IsSpace(c); }));
  s.erase(std::find_if(s.rbegin(), s.rend(), [](char c) { return !IsSpace(c); }).base(), s.end());
  return s;
}

// The lambda takes an unsigned char because tolower is undefined for negative values, which bytes
// above 127 are where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Runs of whitespace count as one separator, so no word is empty and a blank string gives no
// words. Callers rely on this when they check the number of words.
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

// A plain decimal: digits with an optional fraction and sign. No exponent, no hex, no inf or
// nan: what an author types, and always a finite double.
std::optional<double> ParseNumber(const std::string& word) {
  // Only a minus is skipped here; a leading plus reaches the loop and is refused.
  size_t i = word.size() > 0 && word[0] == '-' ? 1 : 0;
  size_t digits = 0, dots = 0;
  for (size_t k = i; k < word.size(); ++k) {
    if (std::isdigit(static_cast<unsigned char>(word[k]))) {
      ++digits;
    } else if (word[k] == '.' && dots == 0) {
      ++dots;
    } else {
      return std::nullopt;
    }
  }
  // The dot is not counted as a digit, so ".5" and "5." pass while "." and "-" are refused. The
  // limit of 12 covers the digits on both sides of the dot together.
  if (digits == 0 || digits > 12) return std::nullopt;
  const double v = std::strtod(word.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The characters every level knows without a legend.
std::map<char, CellSpec> BuiltInLegend() {
  // Built anew for each parse, because a file's own legend may overwrite these characters and that
  // must not carry over to the next file.
  std::map<char, CellSpec> l;
  l['.'] = {CellKind::Ground};
  l['~'] = {CellKind::Water};
  l['-'] = {CellKind::Empty};
  l['T'] = {CellKind::Tower};
  // The values follow the field order of CellSpec: kind, resource, amount, respawn time,
  // decoration. Reordering the struct's fields would break these lines.
  l['I'] = {CellKind::Resource, ResourceType::Iron, 5, 10.0f, {}};
  l['S'] = {CellKind::Resource, ResourceType::Stone, 5, 10.0f, {}};
  l['W'] = {CellKind::Resource, ResourceType::Wood, 4, 10.0f, {}};
  // Stone, 0 and 0.0f are the fields' defaults, written out only to reach the decoration name in
  // last place.
  l['f'] = {CellKind::Decoration, ResourceType::Stone, 0, 0.0f, "flowers"};
  l['b'] = {CellKind::Decoration, ResourceType::Stone, 0, 0.0f, "bush"};
  l['r'] = {CellKind::Decoration, ResourceType::Stone, 0, 0.0f, "pebbles"};
  return l;
}

// --- 2. The stages ----------------------------------------------------------------------------

struct Line {
  // Counted from 1 in the file. It is stored because blank and comment lines are dropped, so a
  // position in the vectors does not give the line.
  int number;
  std::string text;  // without its comment; trimmed (grid rows: on the right only)
};

struct Sections {
  std::vector<Line> header, legend, grid;
  // Tells a file without a "map:" line from one whose map has no rows; Grid reports the two
  // differently.
  bool hasMap = false;
  // The last line read, blank or not. Errors about something absent point here.
  int lastLine = 0;
};

// One parser serves one text. Each stage returns nullopt on success and an Error on failure, so a
// filled optional means stop.
class Parser {
 public:
  Parser(const fs::path& path, const std::string& text) : _path(path), _text(text) {}

  Result<LevelFile> Run() {
    LevelFile level;
    level.path = _path;
    // The default when the header gives no name: "forest.txt" is called "forest".
    level.name = _path.stem().string();
    // These defaults stand only while the header has no income or stock line; such a line replaces
    // the whole list.
    level.income = {{ResourceType::Iron, 1.0f}, {ResourceType::Wood, 1.0f}, {ResourceType::Stone, 1.0f}};
    level.stock = {{ResourceType::Iron, 0}, {ResourceType::Wood, 0}, {ResourceType::Stone, 0}};
    auto legend = BuiltInLegend();
    Sections sections;
    if (auto e = SplitLines(sections)) return *e;
    if (auto e = Header(sections.header, level)) return *e;
    if (auto e = Legend(sections.legend, legend)) return *e;
    // Needs the finished legend, since it resolves each map character into a cell right away.
    if (auto e = Grid(sections, legend, level)) return *e;
    // Must follow Grid, which guarantees at least one row and fills the cells counted here.
    if (auto e = Checks(sections, level)) return *e;
    return level;
  }

 private:
  Error Fail(int line, std::string_view field, const std::string& reason) const {
    return Error{engine::Data::Describe(_path, line, field, reason)};
  }

  // Lines into header, legend and grid. '#' starts a comment anywhere on a line; no line may
  // hold a NUL or another control character.
  std::optional<Error> SplitLines(Sections& out) const {
    // The section only moves forward, from header to legend to map. The legend may be skipped, and
    // the map runs to the end of the file.
    enum class Section { Header, Legend, Map } section = Section::Header;
    std::istringstream in(_text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
      ++line;
      // getline leaves the carriage return of a Windows line ending. It has to go before the loop
      // below, which would refuse it as a control character.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      // Runs before the comment is cut, so a control character inside a comment is refused too.
      // Tabs pass.
      for (char c : raw)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
          return Fail(line, "text", c == '\0' ? "the line holds a NUL character" : "the line holds a control character");
      if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
      out.lastLine = line;
      if (section == Section::Map) {
        // Leading blanks stay in the row, so Grid reports them as unknown characters in their true
        // column instead of the row shifting left unnoticed.
        raw.erase(std::find_if(raw.rbegin(), raw.rend(), [](char c) { return !IsSpace(c); }).base(), raw.end());
        // Blank lines between rows are dropped and leave no gap in the map.
        if (!raw.empty()) out.grid.push_back({line, raw});
        continue;
      }
      const std::string s = Trim(raw);
      if (s.empty()) continue;
      // Accepted only while in the header. A second "legend:" is kept as a legend entry and
      // refused there, as it has no '='.
      if (Lower(s) == "legend:" && section == Section::Header) {
        section = Section::Legend;
      } else if (Lower(s) == "map:") {
        section = Section::Map;
        out.hasMap = true;
      } else {
        (section == Section::Header ? out.header : out.legend).push_back({line, s});
      }
    }
    return std::nullopt;
  }

  std::optional<Error> Header(const std::vector<Line>& lines, LevelFile& level) const {
    std::map<std::string, int> seenKeys;
    for (const auto& [line, s] : lines) {
      // Only the first colon splits, so "name: Act 1: Dawn" gives the value "Act 1: Dawn".
      const size_t colon = s.find(':');
      if (colon == std::string::npos) return Fail(line, "header", "expected \"key: value\", \"legend:\" or \"map:\"");
      const std::string key = Lower(Trim(s.substr(0, colon)));
      const std::string value = Trim(s.substr(colon + 1));
      if (seenKeys.count(key))
        return Fail(line, key, "\"" + key + "\" is given twice (first on line " + std::to_string(seenKeys[key]) + ")");
      // Keeps the line of the first use, for the message about a repeated key.
      seenKeys[key] = line;
      if (key == "name") {
        if (value.size() > kLongestName)
          return Fail(line, key, "a name is at most " + std::to_string(kLongestName) + " characters");
        level.name = value;
      } else if (key == "tutorial") {
        const std::string v = Lower(value);
        if (v == "yes" || v == "true") {
          level.isTutorial = true;
        } else if (v == "no" || v == "false") {
          level.isTutorial = false;
        } else {
          return Fail(line, key, "tutorial must be yes or no");
        }
      } else if (key == "income" || key == "stock") {
        // Income and stock share one list syntax, so ResourceList reads both and only the ranges
        // are checked here.
        std::vector<std::pair<ResourceType, double>> entries;
        if (auto e = ResourceList(value, line, key, entries)) return e;
        if (key == "income") {
          // The given list replaces the defaults: after "income: Iron 2" the level holds one
          // entry, and Wood and Stone have none at all.
          level.income.clear();
          for (auto& [t, v] : entries) {
            if (v < 0) return Fail(line, key, "an income interval cannot be negative");
            // Zero is exempt from the lower bound: 0 and 0.1 pass, 0.05 is refused.
            if (v != 0.0 && (v < kShortestInterval || v > kLongestInterval))
              return Fail(line, key, "an income interval is 0 (none) or 0.1 to 3600 seconds");
            level.income.emplace_back(t, static_cast<float>(v));
          }
        } else {
          level.stock.clear();
          for (auto& [t, v] : entries) {
            // Comparing with floor lets "2.0" through and refuses "2.5". The range check also
            // keeps the cast to int below within bounds.
            if (v < 0 || v > kLargestStock || v != std::floor(v))
              return Fail(line, key, "a starting stock is a whole number, 0 or more (at most 1000)");
            level.stock.emplace_back(t, static_cast<int>(v));
          }
        }
      } else {
        // Refusing unknown keys makes a misspelt key an error instead of a setting that is
        // silently ignored.
        return Fail(line, key, "unknown key \"" + key + "\" (known: name, tutorial, income, stock)");
      }
    }
    return std::nullopt;
  }

  // Appends the entries to `out` in the order written. An empty value is refused, because its
  // single part holds no words.
  std::optional<Error> ResourceList(const std::string& value, int line, const std::string& key,
                                    std::vector<std::pair<ResourceType, double>>& out) const {
    std::vector<ResourceType> seen;
    size_t from = 0;
    while (true) {
      // Split by hand: a list ending in a comma has an empty last entry, which is refused.
      const size_t comma = value.find(',', from);
      // For "Iron 5, Wood 3" the first part is "Iron 5" and `from` moves to 7; the second is "
      // Wood 3", whose leading blank Words ignores.
      const std::string part = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      const auto words = Words(part);
      if (words.size() != 2)
        return Fail(line, key, "expected \"Kind number\" entries separated by commas, got \"" + Trim(part) + "\"");
      auto type = ParseResource(words[0]);
      if (!type) return Fail(line, key, "unknown resource \"" + words[0] + "\" (Iron, Stone or Wood)");
      auto number = ParseNumber(words[1]);
      if (!number) return Fail(line, key, "\"" + words[1] + "\" is not a number (digits with an optional fraction)");
      if (std::find(seen.begin(), seen.end(), *type) != seen.end())
        return Fail(line, key, std::string(ResourceBehaviour::ResourceName(*type)) + " is listed twice");
      seen.push_back(*type);
      out.emplace_back(*type, *number);
      if (comma == std::string::npos) break;
      // After a trailing comma this equals value.size(), which substr still accepts; the resulting
      // empty part then fails the word count.
      from = comma + 1;
    }
    return std::nullopt;
  }

  // Entries apply in file order, so a later entry for the same character replaces an earlier one.
  std::optional<Error> Legend(const std::vector<Line>& lines, std::map<char, CellSpec>& legend) const {
    for (const auto& [line, s] : lines)
      if (auto e = LegendEntry(s, line, legend)) return e;
    return std::nullopt;
  }

  std::optional<Error> LegendEntry(const std::string& s, int line, std::map<char, CellSpec>& legend) const {
    // "x = kind [arguments]"
    const size_t eq = s.find('=');
    // Without an '=' the symbol stays empty and is refused just below, before `eq + 1` is used.
    // '=' itself cannot be a symbol, since the first one found is taken as the separator.
    const std::string symbol = eq == std::string::npos ? "" : Trim(s.substr(0, eq));
    if (symbol.size() != 1 || IsSpace(symbol[0]) || symbol[0] == '#')
      return Fail(line, "legend", "a legend entry is \"<one character> = <kind> [arguments]\"");
    const auto words = Words(s.substr(eq + 1));
    if (words.empty()) return Fail(line, "legend", "the legend entry names no kind");
    const std::string kind = Lower(words[0]);
    CellSpec cell;
    // Counts the arguments after the kind. A known kind with the wrong number of them falls
    // through to the last branch, whose message shows the expected forms.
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
      if (words[1].size() > kLongestName) return Fail(line, "legend", "a decoration name is at most 64 characters");
      cell.kind = CellKind::Decoration;
      // Kept as typed, since only the kind is compared in lower case.
      cell.decoration = words[1];
    } else if (kind == "resource" && arity(3)) {
      cell.kind = CellKind::Resource;
      auto type = ParseResource(words[1]);
      if (!type) return Fail(line, "legend", "unknown resource \"" + words[1] + "\" (Iron, Stone or Wood)");
      auto amount = ParseNumber(words[2]);
      auto respawn = ParseNumber(words[3]);
      // The optional is tested first, as the later conditions dereference it. Both ends are
      // allowed: 0 and 10 pass, 11 and 2.5 do not.
      if (!amount || *amount != std::floor(*amount) || *amount < 0 || *amount > 10)
        return Fail(line, "legend", "a resource amount is a whole number from 0 to 10");
      if (!respawn || *respawn < 0 || *respawn > 60) return Fail(line, "legend", "a respawn time is 0 to 60 seconds");
      cell.resource = *type;
      cell.amount = static_cast<int>(*amount);
      cell.respawnTime = static_cast<float>(*respawn);
    } else {
      return Fail(line, "legend",
                  "unknown legend entry: use ground, water, empty, tower, \"decoration <name>\" or "
                  "\"resource <Iron|Stone|Wood> <amount> <respawn seconds>\"");
    }
    // Overwrites a built-in character as well, so a file can give 'T' or '.' another meaning.
    legend[symbol[0]] = cell;
    return std::nullopt;
  }

  std::optional<Error> Grid(const Sections& sections, const std::map<char, CellSpec>& legend, LevelFile& level) const {
    const auto& rows = sections.grid;
    if (!sections.hasMap) return Fail(sections.lastLine, "map", "the file has no \"map:\" section");
    if (rows.empty()) return Fail(sections.lastLine, "map", "the map is empty: a level needs at least one tile");
    const std::string side = std::to_string(LevelFile::kMaxSide);
    // Index kMaxSide is the first row too many, the 129th, and this test guarantees that it
    // exists.
    if (rows.size() > static_cast<size_t>(LevelFile::kMaxSide))
      return Fail(rows[LevelFile::kMaxSide].number, "map", "the map is deeper than " + side + " rows");
    // The first row sets the width for the rest. It is at least 1, because blank rows were dropped
    // earlier.
    const size_t width = rows.front().text.size();
    for (const auto& [rowLine, row] : rows) {
      if (row.size() > static_cast<size_t>(LevelFile::kMaxSide))
        return Fail(rowLine, "map", "the row is wider than " + side + " characters");
      if (row.size() != width)
        return Fail(rowLine, "map", "row is " + std::to_string(row.size()) + " characters wide, the first row " +
                                        std::to_string(width) + ": every row must be as wide");
      // Checking each character here is what lets the lookup with at() below succeed without a
      // test.
      for (size_t x = 0; x < row.size(); ++x)
        if (!legend.count(row[x]))
          return Fail(rowLine, "map", std::string("unknown character '") + row[x] + "' in column " +
                                          std::to_string(x + 1) + " (not in the legend)");
    }
    level.width = static_cast<int>(width);
    level.depth = static_cast<int>(rows.size());
    level.cells.assign(rows.size(), {});
    for (size_t i = 0; i < rows.size(); ++i) {
      // Reverses the rows: of three, the first goes to cells[2] and the last to cells[0].
      auto& cells = level.cells[rows.size() - 1 - i];  // the last line is nearest the player
      cells.reserve(width);
      for (char c : rows[i].text) cells.push_back(legend.at(c));
    }
    return std::nullopt;
  }

  std::optional<Error> Checks(const Sections& sections, const LevelFile& level) const {
    // Both errors point at the first map row, since they concern the map as a whole. front()
    // relies on Grid having refused an empty map.
    const int firstRow = sections.grid.front().number;
    if (level.CountOf(CellKind::Empty) == level.width * level.depth)
      return Fail(firstRow, "map", "the map has no tiles, only empty cells");
    // Without a tower there is no shop, no lane and no way to win or lose.
    if (level.CountOf(CellKind::Tower) == 0)
      return Fail(firstRow, "map", "the map has no tower tile ('T' or a legend's tower): a level needs at least one");
    return std::nullopt;
  }

  fs::path _path;
  // A reference, not a copy: the text must outlive the parser. ParseLevel keeps to this by using
  // the parser within a single expression.
  const std::string& _text;
};

}  // namespace

// Walks the whole grid on each call, at most 128 * 128 = 16384 cells for a parsed level.
int LevelFile::CountOf(CellKind kind) const {
  int n = 0;
  for (const auto& row : cells)
    for (const auto& c : row)
      if (c.kind == kind) ++n;
  return n;
}

// --- 3. Files and the list --------------------------------------------------------------------

Result<LevelFile> ParseLevel(const fs::path& path, const std::string& text) { return Parser(path, text).Run(); }

// A read failure keeps ReadFile's own message. LoadLevelList does its own reading so that it can
// name the line of the list instead.
Result<LevelFile> LoadLevel(const fs::path& path) {
  auto text = engine::Data::ReadFile(path, LevelFile::kMaxFileBytes, path.parent_path());
  if (!text) return Error{text.ErrorMessage()};
  return ParseLevel(path, text.Value());
}

Result<std::vector<LevelFile>> LoadLevelList(const fs::path& listFile, std::vector<std::string>* problems) {
  using engine::Data::Describe;
  // Filled even when problems are gathered, so the call still ends in an error after reading on.
  std::optional<Error> first;
  // Stops at the first problem, or notes it and goes on when asked for every problem.
  auto bad = [&](std::string message) {
    // Copies the message, because the next line may move it away.
    if (problems != nullptr) problems->push_back(message);
    if (!first) first = Error{std::move(message)};
    // True tells the caller to return at once, false to go on with the next line.
    return problems == nullptr;
  };
  const fs::path folder = listFile.parent_path();
  auto text = engine::Data::ReadFile(listFile, LevelFile::kMaxListBytes);
  if (!text) {
    // The returned value is ignored: without the list there is nothing to go on with in either
    // mode.
    bad(text.ErrorMessage());
    return *first;
  }
  std::vector<LevelFile> levels;
  std::istringstream in(text.Value());
  std::string raw;
  int line = 0;
  int lastLine = 0;
  while (std::getline(in, raw)) {
    ++line;
    if (raw.find('\0') != std::string::npos) {
      if (bad(Describe(listFile, line, "level", "the line holds a NUL character"))) return *first;
      continue;
    }
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    const std::string name = Trim(raw);
    if (name.empty()) continue;
    // Names stay inside the list's folder.
    const fs::path rel(name);
    // Two dots are refused anywhere in the name, so "a..b.txt" is refused as well.
    if (rel.is_absolute() || name.find("..") != std::string::npos) {
      if (bad(Describe(listFile, line, "level", "a level is named by a file in the list's own folder"))) return *first;
      continue;
    }
    // Counts the levels read so far: with 256 in hand, the next name is refused before its file is
    // opened.
    if (static_cast<int>(levels.size()) >= LevelFile::kMaxLevels)
      return Error{Describe(listFile, line, "level", "the list names more than " + std::to_string(LevelFile::kMaxLevels) + " levels")};
    const fs::path file = folder / rel;
    // The folder is empty when the list is given as a bare file name; "." then stands for the
    // current directory.
    auto read = engine::Data::ReadFile(file, LevelFile::kMaxFileBytes, folder.empty() ? fs::path(".") : folder);
    // A file that cannot be read is the list's fault: named with the list's line.
    if (!read) {
      if (bad(Describe(listFile, line, "level", name + ": " + read.ErrorMessage()))) return *first;
      continue;
    }
    auto level = ParseLevel(file, read.Value());
    if (!level) {
      // The parser's message already names the level file and its line, so the list's line is not
      // added.
      if (bad(level.ErrorMessage())) return *first;
      continue;
    }
    levels.push_back(std::move(level.Value()));
    // The line of the last level read, so the tutorial errors below do not point at trailing
    // comments or blank lines.
    lastLine = line;
  }
  // With a level left out, the indexes below would describe a shorter list and the tutorial rules
  // could fail wrongly.
  if (first) return *first;
  if (levels.empty()) return Error{Describe(listFile, line, "level", "the list names no level")};
  // Tutorial levels need not stand together: with tutorials at 0 and 2 this ends as 2, and a level
  // must exist at 3.
  int lastTutorial = -1;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].isTutorial) lastTutorial = static_cast<int>(i);
  if (lastTutorial < 0)
    return Error{Describe(listFile, lastLine, "tutorial",
                          "the list holds no tutorial level (later passes skip up to the last one)")};
  if (lastTutorial == static_cast<int>(levels.size()) - 1)
    return Error{Describe(listFile, lastLine, "tutorial",
                          "no level follows the last tutorial level, so no level could be played after the first pass")};
  return levels;
}

}  // namespace LevelControl
