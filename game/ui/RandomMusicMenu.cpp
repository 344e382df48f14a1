/*
 * Restores the mute choice, starts a track unless muted, and saves the choice at each toggle.
 */
#include "game/ui/RandomMusicMenu.h"

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"

namespace game {

void RandomMusicMenu::OnCreate() {
  muted = engine::Prefs::GetInt(kMuteKey) == 1;
}

void RandomMusicMenu::Start() {
  if (!muted) Play();
}

void RandomMusicMenu::Play() {
  if (clips.empty()) {
    engine::Log::Warning("RandomMusicMenu: no tracks to play");
    return;
  }
  // The upper bound is exclusive: three clips give an index of 0, 1 or 2.
  const int index = engine::Random::Range(0, static_cast<int>(clips.size()));
  engine::AudioSource& player = *source;
  player.clip = clips[static_cast<std::size_t>(index)];
  player.Play();
}

void RandomMusicMenu::ToggleMusic() {
  muted = !muted;
  engine::Prefs::SetInt(kMuteKey, muted ? 1 : 0);
  if (muted) {
    source->Stop();
  } else {
    // Unmuting draws again, so a different track may start.
    Play();
  }
}

}  // namespace game
