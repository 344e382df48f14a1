/*
 * Builds the catalog in two steps: the JSON is read into plain records, then each record is joined
 * with its model template and icon to make a SellingCar. A bad icon costs only the picture, but an
 * unknown model rejects the whole catalog, since dropping one entry would shift the index of every
 * later car. SafeIndex guards lookups by stored indices and relies on the catalog having at least
 * one car, which Load ensures for those it returns.
 */
#include "game/store/GameStoreScriptable.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace game {

namespace {

// One car as the JSON spells it; model and icon are still names here, and Load turns them into
// objects.
struct EntryAsset {
  std::string name;
  std::string model;
  int price = 0;
  float transportCapacity = 0.0F;
  std::string icon;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("name", &EntryAsset::name),
                      engine::Field("model", &EntryAsset::model),
                      engine::Field("price", &EntryAsset::price),
                      engine::Field("transportCapacity", &EntryAsset::transportCapacity),
                      engine::Field("icon", &EntryAsset::icon)};
  }
};

struct CatalogAsset {
  std::vector<EntryAsset> cars;
  static constexpr auto Fields() { return std::tuple{engine::Field("cars", &CatalogAsset::cars)}; }
};

engine::Sprite LoadIcon(const std::string& icon) {
  if (icon.empty()) return {};
  // The name with its extension serves the log lines only; the lookup and the texture take it
  // without.
  const std::string asset = icon + ".png";
  const auto path = engine::Resources::Find(icon);
  if (!path) {
    engine::Log::Warning("store icon \"" + asset + "\" not found");
    return {};
  }
  std::ifstream in(*path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  try {
    return engine::Sprite(engine::Texture::LoadPng(bytes, icon));
  } catch (const std::exception& error) {
    engine::Log::Warning("store icon \"" + asset + "\": " + error.what());
    return {};
  }
}

}  // namespace

std::optional<GameStoreScriptable> GameStoreScriptable::Load(std::string_view name,
                                                             const ModelResolver& models) {
  const std::optional<CatalogAsset> asset = engine::Resources::Load<CatalogAsset>(name);
  if (!asset) return std::nullopt;
  if (asset->cars.empty()) {
    engine::Log::Error("store catalog \"" + std::string(name) + "\" has no cars");
    return std::nullopt;
  }
  GameStoreScriptable catalog;
  for (const EntryAsset& entry : asset->cars) {
    // Calling an empty std::function would throw, so a missing resolver gives an empty prefab and
    // ends like an unknown model.
    engine::Prefab model = models ? models(entry.model) : engine::Prefab{};
    if (!model) {
      engine::Log::Error("store catalog \"" + std::string(name) + "\": unknown model \"" +
                         entry.model + "\"");
      return std::nullopt;
    }
    catalog.cars.push_back(SellingCar{entry.name, std::move(model), entry.price,
                                      entry.transportCapacity, LoadIcon(entry.icon)});
  }
  return catalog;
}

int GameStoreScriptable::SafeIndex(int index, std::string_view what) const {
  // The sign is tested before the cast, as a negative int turns into a huge size_t. With five
  // cars, 4 passes and 5 falls back to 0.
  if (index >= 0 && static_cast<std::size_t>(index) < cars.size()) return index;
  engine::Log::Warning(std::string(what) + " " + std::to_string(index) +
                       " is outside the catalog; using car 0");
  return 0;
}

}  // namespace game
