#pragma once

namespace services {

// How the desktop ad stand-in behaves, from the services settings asset ("adsLoadDelay",
// "adsFailureRate", "adsRewardSeconds"); missing keys keep these defaults.
struct AdStandInSettings {
  double loadDelaySeconds = 1.5;
  double failureRate = 0.0;  // 0..1: share of loads that fail, for trying the failure paths
  double rewardSeconds = 5.0;

  static AdStandInSettings Load();
};

}  // namespace services
