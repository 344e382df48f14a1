#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace game {

// A coin counter: pays coins into the wallet, saves it at once, and counts the shown figure up
// from what it showed to the new balance one coin per frame (at most the last 500).
class AnimatedCoinsUI : public engine::Component {
 public:
  engine::Ref<engine::Text> coinsTxt;

  static constexpr int kCountWindow = 500;

  // Adds `count` coins, writes the economy file, and counts up to the new balance.
  void OnAddCons(int count);
  // Shows `count`; counting goes on from there.
  void FetchCoins(int count);

  // The figure the label shows.
  int totalCoins() const { return totalCoins_; }

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  engine::Routine CountUp();

  int totalCoins_ = 0;
  bool counting_ = false;  // one routine climbs to whatever the balance is by then
};

}  // namespace game
