#pragma once
// The game's UI pictures: coins, the three resources, stars, the tapping hand, the unit kinds'
// weapons and the small signs (tick, cross, play, arrow), registered in the engine's icon table
// under the words that pick them. Resource icons carry their own colours (the palette's, shared
// with the pieces), so a white image shows iron, stone and wood apart.

namespace content {

/// Fills the icon table (again: the same entries replace themselves).
void RegisterIcons();

}  // namespace content
