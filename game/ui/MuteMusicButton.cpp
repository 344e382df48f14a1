/*
 * Ties a button's click to the scene's music player and redraws the button from the player's
 * `muted` flag, of which it keeps no copy. Without a player, clicks and redraws do nothing.
 */
#include "game/ui/MuteMusicButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/ui/Image.h"

namespace game {

void MuteMusicButton::Start() {
  player_ = engine::Ref<RandomMusicMenu>(engine::FindObjectOfType<RandomMusicMenu>());
  if (!player_) engine::Log::Warning("MuteMusicButton: no music player in the scene");
  CheckMute();
  // The listener holds a Ref instead of `this` and checks it at each click.
  const engine::Ref<MuteMusicButton> self(this);
  btn->onClick().AddUnownedListener([self] {
    MuteMusicButton* button = self.Get();
    if (button == nullptr) return;
    if (RandomMusicMenu* music = button->player_.Get()) music->ToggleMusic();
    // Redrawn after the toggle, since the sprite follows the flag just changed.
    button->CheckMute();
  });
}

void MuteMusicButton::CheckMute() {
  const RandomMusicMenu* music = player_.Get();
  if (music == nullptr) return;
  engine::Image* image = btn->GetComponent<engine::Image>();
  if (image == nullptr) return;
  image->sprite() = music->muted ? mute : notmute;
}

}  // namespace game
