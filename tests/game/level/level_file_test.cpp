// The level text format: what a level author can write, and what is refused with a reason.

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "game/level/level_file.h"
#include "runtime_fixture.h"

using namespace LevelControl;
using ResourceBehaviour::ResourceType;
namespace fs = std::filesystem;

// Feeds small level texts to ParseLevel and small folders to LoadLevelList, then checks either the
// parsed cells or the place and wording of the refusal. Parse cases stay in memory, with a file
// name passed for the messages, while list cases write real files into a temporary folder and
// rewrite levels.txt for each case. The refusals are tables of text, line and reason; where a text
// breaks two rules, the expected reason also fixes which check answers first. The last test loads
// the authored levels and repeats the median line-up on them, so that each tower faces ground of
// the level ahead.
TEST(LevelFileTest, ReadsHeaderLegendAndGridWithTheLastLineNearest) {
  const std::string text =
      "# a small meadow\n"
      "name: Meadow\n"
      "tutorial: yes\n"
      "income: Wood 2, Iron 0.5\n"
      "stock: Stone 3\n"
      "\n"
      "legend:\n"
      "  o = resource Iron 7 20\n"
      "  * = decoration mushrooms\n"
      "map:\n"
      "~T~\n"
      "o.*\n"
      "-.S\n";
  auto r = ParseLevel("meadow.txt", text);
  ASSERT_TRUE(r.Ok()) << r.ErrorMessage();
  const LevelFile& l = r.Value();
  EXPECT_EQ(l.name, "Meadow");
  EXPECT_TRUE(l.isTutorial);
  // The pairs keep the order of the text, Wood before Iron, and hold only what was listed: Stone
  // gets no entry here.
  EXPECT_EQ(l.income, (std::vector<std::pair<ResourceType, float>>{{ResourceType::Wood, 2.0f}, {ResourceType::Iron, 0.5f}}));
  EXPECT_EQ(l.stock, (std::vector<std::pair<ResourceType, int>>{{ResourceType::Stone, 3}}));
  ASSERT_EQ(l.width, 3);
  ASSERT_EQ(l.depth, 3);
  // At takes the column, then the row. Row 0 is the bottom line "-.S", so column 0 is '-' and
  // column 2 is 'S'; the top line "~T~" becomes row 2.
  EXPECT_EQ(l.At(0, 0).kind, CellKind::Empty);
  EXPECT_EQ(l.At(2, 0).kind, CellKind::Resource);
  EXPECT_EQ(l.At(2, 0).resource, ResourceType::Stone);
  EXPECT_EQ(l.At(0, 1).resource, ResourceType::Iron);
  // 'o' has its amount and respawn time from the legend line "resource Iron 7 20", in that order.
  EXPECT_EQ(l.At(0, 1).amount, 7);
  EXPECT_FLOAT_EQ(l.At(0, 1).respawnTime, 20.0f);
  EXPECT_EQ(l.At(2, 1).decoration, "mushrooms");
  EXPECT_EQ(l.At(1, 2).kind, CellKind::Tower);
  EXPECT_EQ(l.At(0, 2).kind, CellKind::Water);
}

TEST(LevelFileTest, DefaultsAreTheEnemyTuningOfAFreshLevel) {
  // There is no header at all, so the values below are the defaults: one entry per resource, in
  // the order Iron, Wood, Stone.
  auto r = ParseLevel("plain.txt", "map:\n.T.\n");
  ASSERT_TRUE(r.Ok()) << r.ErrorMessage();
  EXPECT_FALSE(r.Value().isTutorial);
  EXPECT_EQ(r.Value().income, (std::vector<std::pair<ResourceType, float>>{
                                  {ResourceType::Iron, 1.0f}, {ResourceType::Wood, 1.0f}, {ResourceType::Stone, 1.0f}}));
  EXPECT_EQ(r.Value().stock, (std::vector<std::pair<ResourceType, int>>{
                                 {ResourceType::Iron, 0}, {ResourceType::Wood, 0}, {ResourceType::Stone, 0}}));
}

TEST(LevelFileTest, BadFilesAreRefusedWithLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    // Counted from 1 over the whole text, header lines included. A fault that has no line of its
    // own, such as a missing map, still names one.
    int line;
    std::string reason;
  };
  // None of these maps holds a tower, which is a reason for refusal too, so the checks tested here
  // must answer before that one. Columns count from 1: the 'x' in ".x." has index 1 and is
  // reported in column 2. The limits are probed just beyond their end, with amount 11 against 10
  // and respawn time 61 against 60.
  const Case cases[] = {
      {"unknown character", "map:\n...\n.x.\n", 3, "unknown character 'x' in column 2"},
      {"ragged rows", "map:\n...\n..\n", 3, "every row must be as wide"},
      {"no map", "tutorial: no\n", 1, "no \"map:\" section"},
      {"empty map", "map:\n\n", 2, "at least one tile"},
      {"only empty cells", "map:\n---\n---\n", 2, "no tiles"},
      {"unknown key", "speed: 3\nmap:\n.\n", 1, "unknown key \"speed\""},
      {"key twice", "tutorial: no\ntutorial: yes\nmap:\n.\n", 2, "given twice"},
      {"bad tutorial flag", "tutorial: maybe\nmap:\n.\n", 1, "yes or no"},
      {"unknown resource", "income: Gold 1\nmap:\n.\n", 1, "unknown resource \"Gold\""},
      {"negative interval", "income: Iron -1\nmap:\n.\n", 1, "cannot be negative"},
      {"fractional stock", "stock: Iron 1.5\nmap:\n.\n", 1, "whole number"},
      {"resource listed twice", "stock: Iron 1, Iron 2\nmap:\n.\n", 1, "listed twice"},
      {"bad legend entry", "legend:\n q = lava\nmap:\nq\n", 2, "unknown legend entry"},
      {"amount out of range", "legend:\n q = resource Iron 11 5\nmap:\nq\n", 2, "0 to 10"},
      {"respawn out of range", "legend:\n q = resource Iron 3 61\nmap:\nq\n", 2, "0 to 60 seconds"},
      {"not a key line", "hello\nmap:\n.\n", 1, "expected \"key: value\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ParseLevel("bad.txt", c.text);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.ErrorMessage().find("bad.txt:" + std::to_string(c.line) + ":"), std::string::npos) << r.ErrorMessage();
    EXPECT_NE(r.ErrorMessage().find(c.reason), std::string::npos) << r.ErrorMessage();
  }
}

TEST(LevelFileTest, TheListNeedsATutorialAndALevelAfterTheLastTutorial) {
  const fs::path dir = testsupport::MakeTempDir("bf-levels");
  // Each stream is a temporary that is flushed and closed at the end of its statement, so the
  // loader later finds complete files.
  std::ofstream(dir / "tut.txt") << "tutorial: yes\nmap:\n.T.\n";
  std::ofstream(dir / "main.txt") << "map:\n.T.\n";
  std::ofstream(dir / "broken.txt") << "map:\n.T\n...\n";
  struct Case {
    const char* name;
    std::string list;
    bool ok;
    std::string reason;
  };
  // Position decides, not just presence: in tut, main, tut there is a plain level, but none after
  // the last tutorial. A missing file is reported at the list's line (levels.txt:2), a fault
  // inside a level file at that file's own line (broken.txt:3).
  const Case cases[] = {
      {"tutorial then level", "tut.txt\nmain.txt\n", true, ""},
      {"no tutorial", "main.txt\nmain.txt\n", false, "no tutorial level"},
      {"nothing after the last tutorial", "tut.txt\nmain.txt\ntut.txt\n", false, "no level follows"},
      {"empty list", "# nothing\n", false, "names no level"},
      {"missing file", "tut.txt\nnope.txt\n", false, "levels.txt:2: level: nope.txt: "},
      {"bad level file", "tut.txt\nbroken.txt\n", false, "broken.txt:3: map: row is 3 characters wide"},
      {"outside the folder", "../tut.txt\n", false, "list's own folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening the stream truncates the file, so nothing of the previous case's list is left.
    std::ofstream(dir / "levels.txt") << c.list;
    auto r = LoadLevelList(dir / "levels.txt");
    EXPECT_EQ(r.Ok(), c.ok) << r.ErrorMessage();
    if (!c.ok) {
      EXPECT_NE(r.ErrorMessage().find(c.reason), std::string::npos) << r.ErrorMessage();
    }
  }
  fs::remove_all(dir);
}

// Every way a level file was seen to slip through, each refused with its file, line and field.
TEST(LevelFileTest, HostileFilesAreRefusedWithFileLineAndField) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    // The word between the line number and the reason: a key such as income, a section such as
    // map, or "text" for characters that may not appear in a line.
    std::string field;
    std::string reason;
  };
  std::string deep = "map:\n.T\n";
  for (int i = 0; i < LevelFile::kMaxSide; ++i) deep += "..\n";
  // The NUL text needs an explicit length, since a plain literal would end at the NUL; 16
  // characters reach up to the T and leave out the last newline. The control character's literal
  // is split because the 'b' after \x07 would be read as another hex digit. 3000000000 is a whole
  // number but exceeds 2147483647, the largest 32-bit int. The too wide row is a T and 128 dots,
  // 129 characters.
  const Case cases[] = {
      {"NaN income interval", "income: Iron nan\nmap:\nT\n", 1, "income", "is not a number"},
      {"infinite income interval", "income: Wood inf\nmap:\nT\n", 1, "income", "is not a number"},
      {"hex number", "income: Iron 0x10\nmap:\nT\n", 1, "income", "is not a number"},
      {"exponent", "stock: Iron 1e3\nmap:\nT\n", 1, "stock", "is not a number"},
      {"NaN respawn time", "legend:\n q = resource Iron 3 nan\nmap:\nTq\n", 2, "legend", "respawn time"},
      {"hex resource amount", "legend:\n q = resource Iron 0x3 5\nmap:\nTq\n", 2, "legend", "resource amount"},
      {"trailing comma in income", "income: Iron 2, Wood 1,\nmap:\nT\n", 1, "income", "separated by commas"},
      {"empty entry in stock", "stock: Iron 2,, Wood 1\nmap:\nT\n", 1, "stock", "separated by commas"},
      {"stock beyond 32 bits", "stock: Iron 3000000000\nmap:\nT\n", 1, "stock", "whole number"},
      {"income interval of a year", "income: Iron 31536000\nmap:\nT\n", 1, "income", "0.1 to 3600"},
      {"income interval near 0", "income: Iron 0.0000001\nmap:\nT\n", 1, "income", "0.1 to 3600"},
      {"no tower", "map:\n...\n.S.\n", 2, "map", "no tower tile"},
      {"NUL in a line", std::string("name: a\0b\nmap:\nT\n", 16), 1, "text", "NUL"},
      {"control character", "name: a\x07" "b\nmap:\nT\n", 1, "text", "control character"},
      {"too wide", "map:\nT" + std::string(LevelFile::kMaxSide, '.') + "\n", 2, "map", "wider than 128"},
      {"too deep", deep, LevelFile::kMaxSide + 2, "map", "deeper than 128"},
      {"name too long", "name: " + std::string(65, 'n') + "\nmap:\nT\n", 1, "name", "at most 64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ParseLevel("bad.txt", c.text);
    ASSERT_FALSE(r.Ok());
    const std::string where = "bad.txt:" + std::to_string(c.line) + ": " + c.field + ": ";
    // With start position 0, rfind can match only at the very beginning, so the message must open
    // with the place and not merely contain it.
    EXPECT_EQ(r.ErrorMessage().rfind(where, 0), 0u) << r.ErrorMessage();
    EXPECT_NE(r.ErrorMessage().find(c.reason), std::string::npos) << r.ErrorMessage();
  }
}

// The list and the files it names: a fault of a file it cannot read is named at the list's line.
TEST(LevelFileTest, HostileListsAreRefusedAtTheirLine) {
  const fs::path dir = testsupport::MakeTempDir("bf-levels");
  const fs::path outside = testsupport::MakeTempDir("bf-outside");
  std::ofstream(dir / "tut.txt") << "tutorial: yes\nmap:\n.T.\n";
  std::ofstream(dir / "main.txt") << "map:\n.T.\n";
  // The content is a valid level, so only its place outside the folder can cause the refusal.
  std::ofstream(outside / "secret.txt") << "map:\n.T.\n";
  fs::create_symlink(outside / "secret.txt", dir / "link.txt");
  // Ten bytes over the cap: 9 for a valid map, kMaxFileBytes of '#', and a newline.
  std::ofstream(dir / "big.txt") << "map:\n.T.\n" << std::string(LevelFile::kMaxFileBytes, '#') << "\n";
  fs::create_directory(dir / "folder.txt");
  struct Case {
    const char* name;
    std::string list;
    int line;
    std::string reason;
  };
  // A valid level follows each bad entry, so a loader that merely skipped the entry would accept
  // the list and fail the test. The NUL list is given its full length of 18, as it would otherwise
  // end after "main".
  const Case cases[] = {
      {"missing level file", "tut.txt\nnope.txt\nmain.txt\n", 2, "nope.txt: "},
      {"NUL in an entry", std::string("tut.txt\nmain\0.txt\n", 18), 2, "NUL"},
      {"a link out of the folder", "tut.txt\nlink.txt\nmain.txt\n", 2, "leads outside"},
      {"a file over the cap", "tut.txt\nbig.txt\nmain.txt\n", 2, "larger than the limit"},
      {"a folder", "tut.txt\nfolder.txt\nmain.txt\n", 2, "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Binary mode writes the bytes as they are, with no newline translation on platforms that have
    // one.
    std::ofstream(dir / "levels.txt", std::ios::binary) << c.list;
    auto r = LoadLevelList(dir / "levels.txt");
    ASSERT_FALSE(r.Ok());
    const std::string where = (dir / "levels.txt").string() + ":" + std::to_string(c.line) + ": level: ";
    EXPECT_EQ(r.ErrorMessage().rfind(where, 0), 0u) << r.ErrorMessage();
    EXPECT_NE(r.ErrorMessage().find(c.reason), std::string::npos) << r.ErrorMessage();
  }
  // A link that stays inside the folder is fine.
  fs::create_symlink(dir / "main.txt", dir / "alias.txt");
  std::ofstream(dir / "levels.txt") << "tut.txt\nalias.txt\n";
  EXPECT_TRUE(LoadLevelList(dir / "levels.txt").Ok());
  fs::remove_all(dir);
  fs::remove_all(outside);
}

// The format's own example, as the README shows it with its comments after the values.
TEST(LevelFileTest, TheReadmeExampleLoads) {
  std::ifstream in(fs::path(BF_SOURCE_DIR) / "content/data/levels/README.md");
  // The parentheses around the first iterator keep this a variable; without them it would declare
  // a function. If the README cannot be opened the string stays empty, and the search for the
  // section below fails the test.
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t section = readme.find("## A level file");
  ASSERT_NE(section, std::string::npos);
  const size_t open = readme.find("```\n", section);
  const size_t close = readme.find("```", open + 4);
  ASSERT_NE(close, std::string::npos);
  // The offset 4 skips the three backticks and the newline of the opening fence; the length ends
  // the text just before the closing one.
  auto r = ParseLevel("README.md", readme.substr(open + 4, close - open - 4));
  ASSERT_TRUE(r.Ok()) << r.ErrorMessage();
  EXPECT_EQ(r.Value().name, "Meadow");
  // Stone at 0 is accepted although it lies below the 0.1 to 3600 range that refuses 0.0000001, so
  // zero is a value of its own.
  EXPECT_EQ(r.Value().income, (std::vector<std::pair<ResourceType, float>>{
                                  {ResourceType::Iron, 2.0f}, {ResourceType::Wood, 1.5f}, {ResourceType::Stone, 0.0f}}));
  EXPECT_EQ(r.Value().CountOf(CellKind::Tower), 2);
  EXPECT_EQ(r.Value().CountOf(CellKind::Decoration), 1);
}

namespace {
// Water takes up a cell but is no tile, so a shore on one side of a map does not move its median
// column.
bool IsTile(CellKind k) { return k != CellKind::Empty && k != CellKind::Water; }

// The median of every tile's column, as the level loader lines levels up by it.
int MedianColumn(const LevelFile& l) {
  std::vector<int> xs;
  for (int z = 0; z < l.depth; ++z)
    for (int x = 0; x < l.width; ++x)
      if (IsTile(l.At(x, z).kind)) xs.push_back(x);
  // The columns were gathered row by row and are not in order yet. A column appears once per tile,
  // so fuller columns pull the median towards them.
  std::sort(xs.begin(), xs.end());
  // An even count gives the upper of the two middle entries: 0, 0, 1, 1 has size 4, and index 2
  // holds column 1. The list cannot be empty here, as a map with no tiles is refused on loading.
  return xs[xs.size() / 2];
}
}  // namespace

// The authored levels follow the rules the level build relies on (see content/data/levels/README.md).
TEST(LevelFileTest, AuthoredLevelsLoadAndLineUpWithTheirEnemyLevels) {
  auto r = LoadLevelList(fs::path(BF_SOURCE_DIR) / "content/data/levels/levels.txt");
  ASSERT_TRUE(r.Ok()) << r.ErrorMessage();
  const auto& levels = r.Value();
  ASSERT_GE(levels.size(), 10u);
  int tutorials = 0;
  for (const auto& l : levels) tutorials += l.isTutorial ? 1 : 0;
  EXPECT_GE(tutorials, 2);
  // The search stops inside the list, because LoadLevelList refuses a list with no plain level
  // after the last tutorial.
  size_t firstPlain = 0;
  while (levels[firstPlain].isTutorial) ++firstPlain;
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelFile& l = levels[i];
    SCOPED_TRACE(l.path.filename().string());
    // The last level has no successor and faces the first plain level, not entry 0, which may be a
    // tutorial.
    const LevelFile& enemy = levels[i + 1 < levels.size() ? i + 1 : firstPlain];
    // Adding the shift turns a column of this level into the enemy column ahead of it: with
    // medians 4 here and 6 there it is 2, and a tower in column 3 faces column 5.
    const int shift = MedianColumn(enemy) - MedianColumn(l);
    int towers = 0;
    for (int z = 0; z < l.depth; ++z)
      for (int x = 0; x < l.width; ++x) {
        if (l.At(x, z).kind != CellKind::Tower) continue;
        ++towers;
        // Row depth - 1 is the first map line in the text file, the side that faces the enemy
        // level.
        EXPECT_EQ(z, l.depth - 1) << "tower in column " << x << " is not on the far edge";
        EXPECT_TRUE(IsTile(l.At(x, z - 1).kind)) << "no shop zone tile in front of the tower in column " << x;
        const int ex = x + shift;
        // This must stop the test, not just record a failure, since the next line would read a
        // cell outside the enemy's row.
        ASSERT_TRUE(ex >= 0 && ex < enemy.width) << "the enemy level has no column ahead of the tower in column " << x;
        // Row 0 is the enemy's nearest row. Only plain ground will do here: a resource or
        // decoration is a tile as well, but fails the check.
        EXPECT_EQ(enemy.At(ex, 0).kind, CellKind::Ground) << "no enemy ground ahead of the tower in column " << x;
      }
    EXPECT_GE(towers, 1);
    bool hasResource = false;
    for (const auto& row : l.cells)
      for (const auto& c : row) hasResource |= c.kind == CellKind::Resource;
    EXPECT_TRUE(hasResource);
  }
}
