/*
 * Logs the coin and ruby balances at the start and again when an update finds either changed.
 */
#include "content/menu/WalletLog.h"

#include <string>

#include "engine/core/Log.h"
#include "game/data/Save.h"

namespace content::menu {

void WalletLog::Start() {
  coins_ = game::Save::coins();
  ruby_ = game::Save::ruby();
  engine::Log::Info("wallet: " + std::to_string(coins_) + " coins, " + std::to_string(ruby_) +
                    " rubies");
}

void WalletLog::Update() {
  if (game::Save::coins() == coins_ && game::Save::ruby() == ruby_) return;
  // Stores the new balances for the next comparison and logs them.
  Start();
}

}  // namespace content::menu
