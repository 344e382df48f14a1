#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace game {

// One rung of the reward ladder: shows its amount and whether it is claimed, and pays it.
class RewardIndicator : public engine::Component {
 public:
  enum class Kind { Coins = 0, Rubies = 1 };

  Kind coinKind = Kind::Coins;
  int rewardAmount = 0;
  int index = 0;        // refreshed from the position among the siblings
  int finalReward = 0;  // rewardAmount × (index + 1) × kRungFactor
  engine::Ref<engine::Text> value;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Image> checkedIcon;
  std::optional<engine::Sprite> checkedSprite;
  std::optional<engine::Sprite> locketSprite;
  engine::Ref<engine::Button> btn;
  std::optional<engine::Sprite> coinIcon;
  std::optional<engine::Sprite> rubyIcon;

  static constexpr int kRungFactor = 50;

  // Amount, index and currency picture. The amount uses the index as it stood before, so the
  // rungs must sit in sibling order matching their stored index.
  void Refresh();
  // Adds finalReward to its currency, in memory only: the caller writes the files.
  void GetReward() const;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
