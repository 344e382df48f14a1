/*
 * Starts the ad network and, once it answers, builds a wrapper for each format that has a unit.
 * Initialize passes the codes to the network's callback, AdCallback moves the answer to the main
 * thread, and OnInitialized fills the static pointers there.
 */
#include "game/ads/Monetise.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "game/ads/AdCallback.h"
#include "services/AdNetwork.h"

namespace game {

namespace {

void DebugLog(const char* prefix, const std::string& unit) {
  if (Monetise::enableDebug) engine::Log::Info(prefix + unit);
}

}  // namespace

void Monetise::Initialize(const AdsCodes& data) {
  if (initialized) return;
  try {
    // Both lambdas hold their own copy of the codes, since the answer may come after the caller's
    // reference has ended.
    services::AdNetwork::Current().Initialize([data](std::optional<std::string> status) {
      AdCallback::OnMain([data, status = std::move(status)] { OnInitialized(data, status); });
    });
  } catch (const std::exception& error) {
    // The failure is only logged; initialized stays false, so a later call can try again.
    engine::Log::Error(error.what());
  }
}

void Monetise::OnInitialized(const AdsCodes& data, const std::optional<std::string>& status) {
  // A second Initialize made before the first completed must not build the wrappers again.
  if (initialized) return;
  // A missing status changes just the log line; the wrappers are built either way.
  if (enableDebug) {
    engine::Log::Info(status ? "Mobile ADS Initialized " + *status : "Initialize Status Null");
    engine::Log::Info(data.codes().appid);
  }
  const Codes& codes = data.codes();
  InitializeInterstitial(codes);
  InitializeRewarded(codes);
  InitializeRewardedInterstitial(codes);
  InitializeBanner(std::make_unique<m_Banner>(codes.banner, services::AdSize::SmartBanner(),
                                              services::AdPosition::Top));
  InitializeAppOpen(codes);
  // Set last, so main-thread code that sees it true finds the wrappers already in place.
  initialized = true;
}

void Monetise::InitializeInterstitial(const Codes& c) {
  // An empty unit leaves the pointer as it was, null on a fresh run, while the debug line is still
  // written.
  if (!c.interstitial.empty()) intersticial = std::make_unique<m_Interstitial>(c.interstitial);
  DebugLog("ad init inter > ", c.interstitial);
}

void Monetise::InitializeRewarded(const Codes& c) {
  if (!c.rewarded.empty()) rewardedVideo = std::make_unique<m_RewardedVideo>(c.rewarded);
  DebugLog("ad init rwd > ", c.rewarded);
}

void Monetise::InitializeRewardedInterstitial(const Codes& c) {
  if (!c.rewarded_interstitial.empty()) {
    rewardedInterstitial = std::make_unique<m_RewardedInterstitial>(c.rewarded_interstitial);
  }
  DebugLog("ad init interrwd > ", c.rewarded_interstitial);
}

void Monetise::InitializeBanner(std::unique_ptr<m_Banner> newBanner) {
  // Copied before the move, because newBanner is null afterwards and the log still needs the unit.
  // A banner with an empty unit is not stored and is destroyed on return.
  const std::string unit = newBanner ? newBanner->adUnitId : std::string();
  if (!unit.empty()) banner = std::move(newBanner);
  DebugLog("ad init banner > ", unit);
}

void Monetise::InitializeAppOpen(const Codes& c) {
  if (!c.app_open.empty()) appOpen = std::make_unique<m_AppOpen>(c.app_open);
  DebugLog("ad init appopen > ", c.app_open);
}

void Monetise::ResetForTests() {
  initialized = false;
  enableDebug = false;
  intersticial.reset();
  rewardedVideo.reset();
  rewardedInterstitial.reset();
  appOpen.reset();
  banner.reset();
  // This is a static of the class rather than part of the wrapper object, so it gets its own
  // reset.
  m_Interstitial::_interstitialAd.reset();
}

}  // namespace game
