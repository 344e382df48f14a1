/*
 * Sounds a car's horn; the count rises even without an audio source or clip.
 */
#include "game/traffic/TrafficCar.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace game {

void TrafficCar::Honk() {
  ++honks;
  if (auto* horn = gameObject().GetComponent<engine::AudioSource>(); horn != nullptr && horn->clip)
    horn->Play();
}

}  // namespace game
