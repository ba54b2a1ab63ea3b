#pragma once
// The shop panel of the HUD: a strip along the bottom of the screen with one button per unit
// kind (Archer, Warrior, Spearman: picture, price and the resource it is paid in), hidden below
// the screen until the character walks into a shop zone.

#include "engine/core/scene.h"

namespace LevelControl {
class LevelLoader;
}

namespace content {

/// The panel's canvas with its buttons and the ShopButtons that owns them, reading the level
/// loader's player level at each level start. Call after the hub exists.
void AddShopPanel(engine::Scene& scene, LevelControl::LevelLoader& loader);

}  // namespace content
