/*
 * Start works out the amount once, while Update reads the saved level every frame, so a claim
 * shows without any call to this rung. GetReward pays the stored finalReward, so Refresh must have
 * run first; it leaves the level for the caller to advance.
 */
#include "game/store/RewardIndicator.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/data/Save.h"

namespace game {

void RewardIndicator::Start() {
  Refresh();
}

void RewardIndicator::Refresh() {
  finalReward = rewardAmount * (index + 1) * kRungFactor;
  if (engine::Text* label = value.Get()) label->text() = std::to_string(finalReward);
  index = transform().GetSiblingIndex();
  if (engine::Image* picture = icon.Get()) {
    picture->sprite() = coinKind == Kind::Rubies ? rubyIcon : coinIcon;
  }
}

void RewardIndicator::Update() {
  const int level = Save::redeemLevel();
  if (engine::Image* mark = checkedIcon.Get()) {
    // With level 2, rungs 0 and 1 show as claimed, rung 2 has the usable button, and rung 3
    // onwards stays locked.
    const bool claimed = index < level;
    mark->sprite() = claimed ? checkedSprite : locketSprite;
    mark->color() = claimed ? engine::Color::Green() : engine::Color::Black();
  }
  if (engine::Button* button = btn.Get()) button->interactable() = level == index;
}

void RewardIndicator::GetReward() const {
  if (coinKind == Kind::Rubies) {
    Save::ruby() += finalReward;
  } else {
    Save::coins() += finalReward;
  }
}

}  // namespace game
