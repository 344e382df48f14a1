#pragma once

#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"
#include "game/gameplay/TutorialItem.h"

namespace game {

// The tutorial's pages, a content asset ("Tutorial/Tutorial").
struct TutorialScriptable {
  std::vector<TutorialItem> tutorialItems;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("tutorialItems", &TutorialScriptable::tutorialItems)};
  }

  // Reads asset `name`; nothing (logged) when it is missing or does not fit.
  static std::optional<TutorialScriptable> Load(std::string_view name = kAssetName);

  static constexpr std::string_view kAssetName = "Tutorial/Tutorial";
};

}  // namespace game
