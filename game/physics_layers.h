#pragma once
// The physics layers of the game's objects, named once. Content puts objects on them, the game's
// queries mask by them, and the battle keeps the dead out of the living's way with them.

namespace Layers {

inline constexpr int kWater = 4;
inline constexpr int kResource = 7;
/// Mined pieces: they pass through resource points (they start inside one) and through each
/// other (a spray starts in one spot).
inline constexpr int kPiece = 8;
/// Living units walk on their own layer, so that the dead can be kept out of their way.
inline constexpr int kUnit = 9;
inline constexpr int kTile = 11;
/// Every part of a dead unit moves here.
inline constexpr int kDeadUnit = 12;

/// The query mask of one layer.
constexpr int Mask(int layer) { return 1 << layer; }
inline constexpr int kTileMask = Mask(kTile);
inline constexpr int kResourceMask = Mask(kResource);

}  // namespace Layers
