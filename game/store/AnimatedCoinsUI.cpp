#include "game/store/AnimatedCoinsUI.h"

#include <string>

#include "game/data/Save.h"

namespace game {

void AnimatedCoinsUI::Start() {
  FetchCoins(Save::coins());
}

void AnimatedCoinsUI::OnDisable() {
  // Deactivating stops the routine; the next payout starts a new one.
  counting_ = false;
}

void AnimatedCoinsUI::FetchCoins(int count) {
  totalCoins_ = count;
  coinsTxt->text() = std::to_string(count);
}

void AnimatedCoinsUI::OnAddCons(int count) {
  const int before = Save::coins();
  Save::coins() += count;
  // Saved with the payout, not when the figure has finished climbing: a player who leaves for
  // the menu or quits within those seconds keeps the coins.
  Save::instance().SaveEconomy();
  // Spent elsewhere since the label was last set: climb from the balance the payout found.
  if (!counting_ && totalCoins_ > before) totalCoins_ = before;
  if (counting_) return;
  counting_ = true;
  StartRoutine(CountUp());
}

engine::Routine AnimatedCoinsUI::CountUp() {
  co_await engine::EndOfFrame();
  while (totalCoins_ < Save::coins()) {
    // Only the last coins are counted, so a big payout does not take minutes.
    if (Save::coins() - totalCoins_ > kCountWindow) totalCoins_ = Save::coins() - kCountWindow;
    FetchCoins(totalCoins_ + 1);
    co_await engine::EndOfFrame();
  }
  // Spent below the figure while counting: show the balance as it is.
  if (totalCoins_ != Save::coins()) FetchCoins(Save::coins());
  counting_ = false;
}

}  // namespace game
