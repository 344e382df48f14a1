#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace game {

// A coin counter: pays coins into the wallet and counts the shown figure up to the new balance
// one coin per frame (at most the last 500), then writes the economy file.
class AnimatedCoinsUI : public engine::Component {
 public:
  engine::Ref<engine::Text> coinsTxt;

  static constexpr int kCountWindow = 500;

  // Adds `count` coins (in memory) and starts counting up to the new balance.
  void OnAddCons(int count);
  void FetchCoins(int count);

  // The figure the counting has reached.
  int totalCoins() const { return totalCoins_; }

 protected:
  void Start() override;

 private:
  engine::Routine CountUp();

  int totalCoins_ = 0;
};

}  // namespace game
