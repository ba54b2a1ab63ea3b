#pragma once
// Small scenes for the player's subsystem: the hub (with a level loader that builds nothing),
// the resource panel with one counter row per resource type and the backpack after it.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/motion/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/flow/communicator.h"
#include "framework/flow/hub_links.h"
#include "game/level/game_types.h"
#include "game/player/back_pack.h"
#include "game/player/resource_line.h"
#include "runtime_fixture.h"

namespace playertest {

using ResourceBehaviour::ResourceType;
using engine::Vec2;
using engine::Vec3;

/// A level list of two levels that builds nothing, so the hub has a loader to talk to.
class NoLevels final : public engine::Component, public Tamsel::Scripts::ILevelLoader {
 public:
  int32_t LevelsCount() const override { return 2; }
  bool IsTutorialLevel(int32_t index) const override { return index == 0; }
  void CreateLevel() override {}
};

inline constexpr std::array<ResourceType, 3> kAllTypes = {ResourceType::Iron, ResourceType::Stone, ResourceType::Wood};

class PlayerTest : public testsupport::RuntimeTest {
 protected:
  /// The hub, created first as in the game scene. Runs no frame.
  Tamsel::Scripts::Communicator& MakeHub() {
    engine::GameObject& hubObject = Make("Communicator");
    hubObject.SetActive(false);
    hub = &hubObject.AddComponent<Tamsel::Scripts::Communicator>();
    hub->EnableAppmetrica = false;
    hub->SetLevelLoader(&Make("Levels").AddComponent<NoLevels>());
    hubObject.SetActive(true);
    return *hub;
  }

  /// A counter row of `type` at `place` with its number label below it, awake.
  UI::ResourcePanel::ResourceLine& MakeRow(engine::GameObject& panel, ResourceType type, Vec2 place) {
    engine::GameObject& row = Make(std::string("Row ") + ResourceBehaviour::ResourceName(type), &panel.transform());
    row.SetActive(false);
    engine::RectTransform::Of(row).SetAnchoredPosition(place);
    Make("Icon", &row.transform());
    auto& label = Make("Amount", &row.transform()).AddComponent<engine::Text>();
    label.SetText("-");
    auto& line = row.AddComponent<UI::ResourcePanel::ResourceLine>();
    line.ResourceType = type;
    row.SetActive(true);
    return line;
  }

  /// The hub, a panel with a row per type (Iron, Stone, Wood from the top), then the backpack.
  UnitsBehaviour::Player::BackPack& MakeBackPack() {
    if (hub == nullptr) MakeHub();
    engine::GameObject& panel = Make("ResourcePanel");
    panel.AddComponent<engine::Canvas>();
    for (size_t i = 0; i < kAllTypes.size(); ++i)
      rows[i] = &MakeRow(panel, kAllTypes[i], {-120.0f, 300.0f - 100.0f * static_cast<float>(i)});
    backPack = &Make("BackPack").AddComponent<UnitsBehaviour::Player::BackPack>();
    return *backPack;
  }

  UI::ResourcePanel::ResourceLine& Row(ResourceType type) { return *rows[static_cast<size_t>(type)]; }
  engine::Text& Label(ResourceType type) { return *Row(type).GetComponentInChildren<engine::Text>(); }
  Vec2 RowAt(ResourceType type) { return engine::RectTransform::Of(Row(type).gameObject()).AnchoredPosition(); }
  Vec2 Shown(ResourceType type) { return Vec2(Row(type).StartPosition()); }
  Vec2 Hidden(ResourceType type) { return Shown(type) + Vec2(UI::ResourcePanel::ResourceLine::kHiddenOffset, 0.0f); }
  int Punches(ResourceType type) { return engine::Tween::CountOf(Label(type).transform()); }

  Tamsel::Scripts::Communicator* hub = nullptr;
  UnitsBehaviour::Player::BackPack* backPack = nullptr;
  // Indexed by the type's value (Iron 0, Stone 1, Wood 2).
  std::array<UI::ResourcePanel::ResourceLine*, 3> rows{};
};

}  // namespace playertest
