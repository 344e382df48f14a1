#pragma once

#include "engine/core/Component.h"

namespace game {

// Ad placements of the gameplay scene: the banner while driving and interstitials on the way in
// and out.
class GameplayAds : public engine::Component {
 public:
  bool useBanner = false;
  bool showInterstitialOnLoad = true;
  bool showInterstitialOnUnload = true;

  // The scene's leave hook; also run when the scene is unloaded, so the banner never outlives it.
  void OnUnload();
  void ShowInterstitial() {}

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool unloaded_ = false;
};

}  // namespace game
