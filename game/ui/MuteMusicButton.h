#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"
#include "game/ui/CustomButton.h"
#include "game/ui/RandomMusicMenu.h"

namespace game {

// The menu's mute button: each click toggles the scene's music player and shows its state.
class MuteMusicButton : public engine::Component {
 public:
  engine::Ref<CustomButton> btn;
  std::optional<engine::Sprite> mute;     // shown while muted
  std::optional<engine::Sprite> notmute;  // shown while playing

  // Shows the image for the player's current state.
  void CheckMute();
  RandomMusicMenu* player() const { return player_.Get(); }

 protected:
  void Start() override;

 private:
  engine::Ref<RandomMusicMenu> player_;  // found in the scene at start
};

}  // namespace game
