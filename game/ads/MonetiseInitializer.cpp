#include "game/ads/MonetiseInitializer.h"

#include "engine/core/Log.h"
#include "game/ads/Monetise.h"
#include "game/data/Save.h"
#include "game/ui/MenuUI.h"

namespace game {

void MonetiseInitializer::OnCreate() {
  SingleInstance::OnCreate();
  if (!codes) codes = AdsCodes::LoadAsset();
  if (codes) Monetise::Initialize(*codes);
}

void MonetiseInitializer::_3KButton() {
  if (!Monetise::rewardedVideo) return;
  // The reward is earned after the ad; this component may be gone by then, but the coins are
  // still owed, so the action holds what it needs.
  Monetise::rewardedVideo->Load([clip = cash] {
    Save::coins() += kRewardCoins;
    if (Save::HasInstance()) {
      Save::instance().SaveEconomy();
    } else {
      engine::Log::Warning("coin reward kept in memory: no save component to write it");
    }
    if (MenuUI* menu = MenuUI::instance()) menu->Click(clip);
  });
}

}  // namespace game
