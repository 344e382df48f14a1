#pragma once

#include <array>
#include <memory>

namespace engine {
class AudioClip;
}

namespace game {

// The clips a car sounds with, shared by every car of a scene (content loads them once).
struct CarSoundSet {
  static constexpr int kBands = 3;
  // Engine loops recorded at `bandRpm`: under load and off the throttle.
  std::array<std::shared_ptr<engine::AudioClip>, kBands> engineOn;
  std::array<std::shared_ptr<engine::AudioClip>, kBands> engineOff;
  std::array<float, kBands> bandRpm{1500.0F, 3600.0F, 6000.0F};  // rpm each loop was made at
  std::shared_ptr<engine::AudioClip> tyreSqueal;                 // loop
  std::shared_ptr<engine::AudioClip> scrape;                     // loop
  std::shared_ptr<engine::AudioClip> impact;                     // one shot
  std::shared_ptr<engine::AudioClip> gearShift;                  // one shot
  std::shared_ptr<engine::AudioClip> siren;                      // loop
};

}  // namespace game
