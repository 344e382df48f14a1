/*
 * Keeps one full-screen ad ready and shows it when the app returns to the foreground. The
 * constructor subscribes to app state changes; leaving the foreground loads a fresh ad and coming
 * back shows it if it is still usable. Network callbacks reach the wrapper through
 * AdCallback::OnMain, so the stored ad and its expiry time are set on the main thread.
 */
#include "game/ads/m_AppOpen.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/ads/AdCallback.h"
#include "services/AdNetwork.h"

namespace game {

namespace {

// Logs an event of the ad on the main thread, where the log lines stay in event order.
std::function<void()> LogOnMain(const AdOwner<m_AppOpen>& self, std::string line) {
  // The inner lambda copies the line, so the returned callback can fire more than once.
  return [self, line = std::move(line)] {
    AdCallback::OnMain(self, [line] { engine::Log::Info(line); });
  };
}

}  // namespace

m_AppOpen::m_AppOpen(std::string unit)
    : AD_UNIT_ID(std::move(unit)), network_(services::AdNetwork::Shared()) {
  // life_ is initialised before the constructor body runs, so Owner() can already be used here.
  const AdOwner<m_AppOpen> self = Owner();
  subscription_ = network_->SubscribeAppState([self](services::AppState s) {
    AdCallback::OnMain(self, [self, s] { self->OnAppStateChanged(s); });
  });
}

m_AppOpen::~m_AppOpen() {
  try {
    // Uses the same network object that issued the subscription. An exception leaving a destructor
    // would end the program, so it is logged instead.
    network_->UnsubscribeAppState(subscription_);
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  }
}

bool m_AppOpen::IsAdAvailable() const {
  // The null check must come first. At exactly _expireTime the ad already counts as expired.
  return _appOpenAd && _appOpenAd->CanShowAd() && engine::Clock::Now() < _expireTime;
}

void m_AppOpen::Show() {
  if (!IsAdAvailable()) return;
  try {
    _appOpenAd->Show(nullptr);
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("App open ad failed to open full screen content with error : ") +
                       error.what());
  }
}

void m_AppOpen::OnAppStateChanged(services::AppState state) {
  if (state == services::AppState::Foreground) {
    Show();
  } else {
    LoadAd();
  }
}

void m_AppOpen::LoadAd() {
  // The old ad goes before the request is made, so nothing can be shown until the new one arrives,
  // and a failed load leaves none.
  if (_appOpenAd) {
    _appOpenAd->Destroy();
    _appOpenAd.reset();
  }
  engine::Log::Info("Loading the app open ad.");
  const AdOwner<m_AppOpen> self = Owner();
  services::AdNetwork::Current().Load(
      services::AdFormat::AppOpen, AD_UNIT_ID, services::AdRequest{},
      [self](std::shared_ptr<services::FullScreenAd> ad, std::string error) {
        AdCallback::OnMain(self, [self, ad, error = std::move(error)] {
          if (!ad || !error.empty()) {
            engine::Log::Error("App open ad failed to load an ad with error : " + error);
            return;
          }
          engine::Log::Info("App open ad loaded with response : " + ad->ResponseInfo());
          // The age counts from arrival, not from the request: 4 h is 14,400 s, or 144,000,000,000
          // ticks.
          self->_expireTime = engine::Clock::Now() + kExpiryTicks;
          self->_appOpenAd = ad;
          ad->onPaid = [self](std::int64_t value, const std::string& currency) {
            // LogOnMain only builds the callback; the trailing call runs it at once.
            LogOnMain(self, "App open ad paid " + std::to_string(value) + " " + currency + ".")();
          };
          ad->onImpression = LogOnMain(self, "App open ad recorded an impression.");
          ad->onClicked = LogOnMain(self, "App open ad was clicked.");
          ad->onOpened = LogOnMain(self, "App open ad full screen content opened.");
          ad->onClosed = LogOnMain(self, "App open ad full screen content closed.");
          ad->onFailedToOpen = [self](const std::string& failure) {
            AdCallback::OnMain(self, [failure] {
              engine::Log::Error("App open ad failed to open full screen content with error : " +
                                 failure);
            });
          };
        });
      });
}

}  // namespace game
