/*
 * Builds the tier catalog and hands out its entries. Loading parses the asset into private records
 * that hold their configurations inline, then moves each tier into the public lists, with engine,
 * gearbox and steering configurations placed in shared objects so that cars on one tier use the
 * same one. A cache of weak references returns the living catalog for a repeated name. The
 * authoring methods fill or empty the same lists from live cars, without touching the cache.
 */
#include "game/car/MechanicParts.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Record.h"
#include "engine/core/Resources.h"
#include "game/car/Utilities.h"
#include "kit/CarController.h"

namespace game {

namespace {

// The asset's layout: the tier records with their configurations inline.
struct EngineEntry {
  std::string engineTitle;
  kit::EngineConfig content;
  engine::Vector3 centerOfMass;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("engineTitle", &EngineEntry::engineTitle),
                      engine::Field("content", &EngineEntry::content),
                      engine::Field("centerOfMass", &EngineEntry::centerOfMass)};
  }
};
struct TransmissionEntry {
  std::string engineTitle;
  kit::GearboxConfig content;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("engineTitle", &TransmissionEntry::engineTitle),
                      engine::Field("content", &TransmissionEntry::content)};
  }
};
struct SteerEntry {
  std::string engineTitle;
  kit::SteerConfig content;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("engineTitle", &SteerEntry::engineTitle),
                      engine::Field("content", &SteerEntry::content)};
  }
};
struct WheelEntry {
  std::string engineTitle;
  std::vector<WheelData> content;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("engineTitle", &WheelEntry::engineTitle),
                      engine::Field("content", &WheelEntry::content)};
  }
};
struct TireEntry {
  // Tyre records name this field `title`, where the other four kinds use `engineTitle`; the
  // strings in Fields must match the asset.
  std::string title;
  Tire frontTire;
  Tire backTire;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("title", &TireEntry::title),
                      engine::Field("frontTire", &TireEntry::frontTire),
                      engine::Field("backTire", &TireEntry::backTire)};
  }
};
// The root of the asset. Each list keeps the asset's order, because a car's record stores tiers as
// positions in these lists.
struct CatalogAsset {
  std::vector<EngineEntry> engines;
  std::vector<TransmissionEntry> transmissions;
  std::vector<SteerEntry> steers;
  std::vector<WheelEntry> wheels;
  std::vector<TireEntry> tires;
  static constexpr auto Fields() {
    return std::tuple{engine::Field("engines", &CatalogAsset::engines),
                      engine::Field("transmissions", &CatalogAsset::transmissions),
                      engine::Field("steers", &CatalogAsset::steers),
                      engine::Field("wheels", &CatalogAsset::wheels),
                      engine::Field("tires", &CatalogAsset::tires)};
  }
};

// With five entries, index 7 gives entry 4 and index -2 gives entry 0. For an empty list
// RangeClamp throws before the list is indexed.
template <class T>
const T& Clamped(const std::vector<T>& list, int index) {
  return list[static_cast<std::size_t>(
      Utilities::RangeClamp(static_cast<int>(list.size()), index))];
}

}  // namespace

// The reference, like those of the other four getters, points into the vector: AddCar may
// reallocate the list and RemoveAll empties it, so don't keep it across either call.
const CarEngine& MechanicParts::GetEngine(int index) const {
  return Clamped(engines, index);
}
const CarTransmission& MechanicParts::GetTransmission(int index) const {
  return Clamped(transmissions, index);
}
const CarSteer& MechanicParts::GetSteer(int index) const {
  return Clamped(steers, index);
}
const CarWheel& MechanicParts::GetWheel(int index) const {
  return Clamped(wheels, index);
}
const CarTire& MechanicParts::GetTire(int index) const {
  return Clamped(tires, index);
}

// Appending to all five lists keeps them parallel: if each held two entries, this car becomes tier
// 2 in every one.
void MechanicParts::AddCar(const kit::CarController& car) {
  const std::string& title = car.gameObject().name;
  engines.emplace_back(title, car.engineConfig);
  transmissions.emplace_back(title, car.gearboxConfig);
  steers.emplace_back(title, car.steerConfig);
  wheels.emplace_back(title, car.wheels);
  tires.emplace_back(title, car.wheels);
}

// Drops the catalog's hold on its configurations; one that a controller still shares lives on with
// that controller.
void MechanicParts::RemoveAll() {
  engines = {};
  transmissions = {};
  steers = {};
  wheels = {};
  tires = {};
}

std::shared_ptr<MechanicParts> MechanicParts::Load(std::string_view name) {
  // Weak pointers keep the cache from holding a catalog alive after its last user. The transparent
  // comparator lets find take the string_view without building a string.
  static std::map<std::string, std::weak_ptr<MechanicParts>, std::less<>> loaded;
  const auto found = loaded.find(name);
  if (found != loaded.end()) {
    // lock tests and takes ownership in one step, so the catalog cannot expire between the check
    // and the return. An expired entry falls through to a fresh load.
    if (std::shared_ptr<MechanicParts> alive = found->second.lock()) return alive;
  }
  const std::optional<CatalogAsset> asset = engine::Resources::Load<CatalogAsset>(name);
  // Nothing is cached for a failed load, so the next call with this name tries the asset again.
  if (!asset) return nullptr;
  auto parts = std::make_shared<MechanicParts>();
  // Each tier is checked once here, naming the catalogue and the tier in any line it logs.
  const auto checked = [name]<class T>(const T& content, const std::string& title) {
    // Copies the inline configuration into an object of its own, which then outlives the parsed
    // asset. A tier titled "Sport" in "Cars/MechanicParts" is validated under the label
    // "Cars/MechanicParts Sport".
    auto config = std::make_shared<T>(content);
    config->Validate(std::string(name) + " " + title);
    return config;
  };
  for (const EngineEntry& e : asset->engines) {
    CarEngine& entry =
        parts->engines.emplace_back(e.engineTitle, checked(e.content, e.engineTitle));
    entry.centerOfMass = e.centerOfMass;
  }
  for (const TransmissionEntry& e : asset->transmissions) {
    parts->transmissions.emplace_back(e.engineTitle, checked(e.content, e.engineTitle));
  }
  for (const SteerEntry& e : asset->steers) {
    parts->steers.emplace_back(e.engineTitle, checked(e.content, e.engineTitle));
  }
  // Wheel and tyre tiers are plain values, with no shared configuration to validate. They are
  // filled field by field because the titled CarWheel constructor captures from live wheels.
  for (const WheelEntry& e : asset->wheels) {
    CarWheel& entry = parts->wheels.emplace_back();
    entry.engineTitle = e.engineTitle;
    entry.content = e.content;
  }
  for (const TireEntry& e : asset->tires) {
    CarTire& entry = parts->tires.emplace_back();
    entry.title = e.title;
    entry.frontTire = e.frontTire;
    entry.backTire = e.backTire;
  }
  // Stored only once every list is filled, so a throw during conversion leaves no half-built
  // catalog to be found. The assignment also replaces an expired entry of the same name.
  loaded[std::string(name)] = parts;
  return parts;
}

}  // namespace game
