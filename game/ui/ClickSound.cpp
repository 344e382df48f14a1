/*
 * Press and hover both go through Play, which sets the clip each time, so controls can share one
 * source.
 */
#include "game/ui/ClickSound.h"

namespace game {

void ClickSound::Play() {
  engine::AudioSource& source = *audioSource;
  source.clip = clip;
  source.Play();
}

void ClickSound::OnPointerDown(const engine::PointerEventData& /*eventData*/) {
  Play();
}

void ClickSound::OnPointerEnter(const engine::PointerEventData& /*eventData*/) {
  Play();
}

}  // namespace game
