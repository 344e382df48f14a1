/*
 * Shows and hides ads as the scene starts and ends, touching none while Monetise is uninitialised.
 * OnDestroy runs the leave step only if OnUnload has not, so the exit interstitial is not
 * requested twice.
 */
#include "game/ads/GameplayAds.h"

#include "game/ads/Monetise.h"

namespace game {

void GameplayAds::Start() {
  if (!Monetise::initialized) return;
  if (useBanner && Monetise::banner) Monetise::banner->Show();
  if (showInterstitialOnLoad && Monetise::intersticial) Monetise::intersticial->Show();
}

void GameplayAds::OnUnload() {
  unloaded_ = true;
  if (!Monetise::initialized) return;
  if (useBanner && Monetise::banner) Monetise::banner->Hide();
  if (showInterstitialOnUnload && Monetise::intersticial) Monetise::intersticial->Show();
}

void GameplayAds::OnDestroy() {
  if (!unloaded_) OnUnload();
}

}  // namespace game
