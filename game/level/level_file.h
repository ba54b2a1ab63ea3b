#pragma once
// The text format of a level, and the play-order list of levels.
//
// A level file has a short header, an optional legend and a map grid (see
// content/data/levels/README.md). Parsing runs in stages (split into lines, header, legend, grid,
// checks), checks everything a level build relies on and names the file, the line, the field and
// the reason of the first problem ("file:line: field: reason"). Files and grids are capped, so a
// build costs time linear in a bounded number of tiles.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "game/level/game_types.h"

namespace LevelControl {

enum class CellKind { Empty, Ground, Water, Tower, Resource, Decoration };

struct CellSpec {
  CellKind kind = CellKind::Empty;
  // Resource points.
  ResourceBehaviour::ResourceType resource = ResourceBehaviour::ResourceType::Stone;
  int amount = 0;
  float respawnTime = 0.0f;
  // Decorations.
  std::string decoration;
};

struct LevelFile {
  static constexpr float kTileSize = 2.0f;
  /// The largest level file read, in bytes.
  static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
  /// The widest and deepest grid, in tiles.
  static constexpr int kMaxSide = 128;
  /// The largest list of levels, in bytes and in levels.
  static constexpr std::uintmax_t kMaxListBytes = 16 * 1024;
  static constexpr int kMaxLevels = 256;

  std::filesystem::path path;
  std::string name;
  bool isTutorial = false;
  /// Enemy income: seconds between two ticks of each resource, in the order given (0: none).
  std::vector<std::pair<ResourceBehaviour::ResourceType, float>> income;
  /// Enemy starting stock, in the order given.
  std::vector<std::pair<ResourceBehaviour::ResourceType, int>> stock;
  int width = 0;
  int depth = 0;
  /// cells[z][x]; z = 0 is the row nearest the player's side (the last line of the grid).
  std::vector<std::vector<CellSpec>> cells;

  const CellSpec& At(int x, int z) const { return cells.at(static_cast<size_t>(z)).at(static_cast<size_t>(x)); }
  int CountOf(CellKind kind) const;
};

/// Parses the text of one level file; `path` is only used in messages.
engine::Result<LevelFile> ParseLevel(const std::filesystem::path& path, const std::string& text);
engine::Result<LevelFile> LoadLevel(const std::filesystem::path& path);

/// Reads the play-order list (one level file name per line, relative to the list's folder) and
/// every level in it, and checks the list rules: at least one tutorial level, and at least one
/// level after the last tutorial level. A level file that cannot be read is named with the line
/// of the list that named it; no file is read from outside the list's folder (links included).
/// With `problems`, every bad line and level file is added to it and the rest still read (a data
/// check); the list rules are then checked only when every level could be read.
engine::Result<std::vector<LevelFile>> LoadLevelList(const std::filesystem::path& listFile,
                                                     std::vector<std::string>* problems = nullptr);

}  // namespace LevelControl
