#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// The menu's background music: one track drawn at random, muted and unmuted by a button; the
// choice is kept under "_MUTEMUSIC".
class RandomMusicMenu : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> source;
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  bool muted = false;

  static constexpr const char* kMuteKey = "_MUTEMUSIC";

  // Plays a track drawn uniformly from clips (no new track when it ends).
  void Play();
  void ToggleMusic();

 protected:
  // The stored choice is read in the creation step, so a mute button that starts before the
  // player already sees it.
  void OnCreate() override;
  void Start() override;
};

}  // namespace game
