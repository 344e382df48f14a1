#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/ads/AdsCodes.h"
#include "game/ads/Codes.h"
#include "game/ads/m_AppOpen.h"
#include "game/ads/m_Banner.h"
#include "game/ads/m_Interstitial.h"
#include "game/ads/m_RewardedInterstitial.h"
#include "game/ads/m_RewardedVideo.h"

namespace game {

// The ad service: starts the network once per run and holds one wrapper per format. A wrapper
// is null when its unit is empty. Main thread only.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the run-wide ad facade
class Monetise {
 public:
  static inline bool initialized = false;
  static inline std::unique_ptr<m_Interstitial> intersticial;
  static inline std::unique_ptr<m_RewardedVideo> rewardedVideo;
  static inline std::unique_ptr<m_RewardedInterstitial> rewardedInterstitial;
  static inline std::unique_ptr<m_AppOpen> appOpen;
  static inline std::unique_ptr<m_Banner> banner;
  static inline bool enableDebug = false;

  Monetise() = delete;

  static void Initialize(const AdsCodes& data);
  static void InitializeInterstitial(const Codes& c);
  static void InitializeRewarded(const Codes& c);
  static void InitializeRewardedInterstitial(const Codes& c);
  static void InitializeBanner(std::unique_ptr<m_Banner> newBanner);
  static void InitializeAppOpen(const Codes& c);

  // Back to the state of a fresh run (tests).
  static void ResetForTests();

 private:
  static void OnInitialized(const AdsCodes& data, const std::optional<std::string>& status);
};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace game
