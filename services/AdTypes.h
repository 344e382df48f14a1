#pragma once

namespace services {

// The ad formats a unit can serve full screen.
enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen };

// Where a banner strip sits.
enum class AdPosition { Top, Bottom };

// The whole app's state as the ad network's notifier reports it.
enum class AppState { Background = 0, Foreground = 1 };

// A banner's size in screen units; a width of -1 spans the whole screen.
struct AdSize {
  int width = -1;
  int height = 50;
  static constexpr AdSize SmartBanner() { return AdSize{-1, 50}; }
  bool operator==(const AdSize&) const = default;
};

// The request every load sends: deliberately empty (no keywords, extras or targeting).
struct AdRequest {};

}  // namespace services
