/*
 * Builds one shared set of car sounds by looking up each asset by name and loading it where it is
 * found. A failed lookup costs a warning and a null clip, and the rest of the set still loads.
 */
#include "content/cars/CarSoundAssets.h"

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace content {
namespace {

std::shared_ptr<engine::AudioClip> Clip(const std::string& asset) {
  const std::optional<std::filesystem::path> path = engine::Resources::Find(asset);
  if (!path) {
    engine::Log::Warning("Missing audio asset " + asset);
    return nullptr;
  }
  return engine::AudioClip::Load(*path);
}

}  // namespace

std::shared_ptr<const game::CarSoundSet> LoadCarSounds() {
  auto set = std::make_shared<game::CarSoundSet>();
  for (int b = 0; b < game::CarSoundSet::kBands; ++b) {
    // Bands count from 0 but the asset names from 1, so band 0 takes EngineOn1 and EngineOff1.
    set->engineOn[b] = Clip("Sounds/EngineOn" + std::to_string(b + 1));
    set->engineOff[b] = Clip("Sounds/EngineOff" + std::to_string(b + 1));
  }
  // The rpm the script recorded each band at (a four-cylinder fires rpm / 30 times a second).
  set->bandRpm = {1500.0F, 3600.0F, 6000.0F};
  set->tyreSqueal = Clip("Sounds/TyreSqueal");
  set->scrape = Clip("Sounds/Scrape");
  set->impact = Clip("Sounds/Impact");
  set->gearShift = Clip("Sounds/GearShift");
  set->siren = Clip("Sounds/Siren");
  return set;
}

}  // namespace content
