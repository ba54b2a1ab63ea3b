#pragma once
// The game's sound effects. Every one is made in code (synth.h); there are no sound files.

#include <cstddef>

namespace kits::sound {

enum class Cue {
  ImpactIron,       // a pickaxe on an ore vein
  ImpactStone,      // a pickaxe on a rock
  ImpactWood,       // an axe in a tree
  PieceToBackpack,  // a mined piece reaching the character
  PurchaseKnock,    // a paid piece landing on the tower
  SwordHit,
  SpearHit,
  ArrowRelease,
  ArrowLand,
  TowerHit,
  TowerFall,
  CoinToWallet,
  WinSting,
  LoseSting,
  ButtonPress,
  Count
};
inline constexpr size_t kCueCount = static_cast<size_t>(Cue::Count);

const char* NameOf(Cue cue);

}  // namespace kits::sound
