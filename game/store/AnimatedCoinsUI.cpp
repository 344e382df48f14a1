#include "game/store/AnimatedCoinsUI.h"

#include <string>

#include "game/data/Save.h"

namespace game {

void AnimatedCoinsUI::Start() {
  FetchCoins(Save::coins());
}

void AnimatedCoinsUI::FetchCoins(int count) {
  coinsTxt->text() = std::to_string(count);
}

void AnimatedCoinsUI::OnAddCons(int count) {
  Save::coins() += count;
  StartRoutine(CountUp());
}

engine::Routine AnimatedCoinsUI::CountUp() {
  co_await engine::EndOfFrame();
  // Only the last coins are counted, so a big payout does not take minutes.
  if (Save::coins() - totalCoins_ > kCountWindow) totalCoins_ = Save::coins() - kCountWindow;
  bool counted = false;
  while (totalCoins_ < Save::coins()) {
    ++totalCoins_;
    FetchCoins(totalCoins_);
    counted = true;
    // The wait after the last figure is the one frame the file follows it by.
    co_await engine::EndOfFrame();
  }
  if (!counted) co_await engine::EndOfFrame();
  Save::instance().SaveEconomy();
}

}  // namespace game
