/*
 * Loads full-screen ads and either shows them on arrival or keeps them in the slot shared by all
 * instances. Closing an ad loaded here starts the next preload.
 */
#include "game/ads/m_Interstitial.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "game/ads/AdCallback.h"
#include "game/ads/Monetise.h"
#include "services/AdNetwork.h"

namespace game {

// The preload does nothing if Monetise::initialized is still false at this point.
m_Interstitial::m_Interstitial(std::string unit) : adUnitId_(std::move(unit)) {
  Load(false);
}

bool m_Interstitial::initialized() const {
  return Monetise::initialized && !adUnitId_.empty();
}

void m_Interstitial::Load(bool showOnLoad) {
  if (!initialized()) return;
  const AdOwner<m_Interstitial> self = Owner();
  services::AdNetwork::Current().Load(
      services::AdFormat::Interstitial, adUnitId_, services::AdRequest{},
      [self, showOnLoad](std::shared_ptr<services::FullScreenAd> ad, const std::string& error) {
        if (!ad || !error.empty()) return;  // dropped; the next placement tries again
        AdCallback::OnMain(self, [self, showOnLoad, ad] {
          // Set before Show, so an ad shown on arrival also triggers a preload when it closes.
          ad->onClosed = [self] { AdCallback::OnMain(self, [self] { self->Load(false); }); };
          if (showOnLoad && ad->CanShowAd()) {
            try {
              ad->Show(nullptr);
            } catch (const std::exception& e) {
              engine::Log::Exception(e);
            }
            // An ad shown on arrival never enters the shared slot.
            return;
          }
          _interstitialAd = ad;
        });
      });
}

void m_Interstitial::Show() {
  if (!initialized()) return;
  if (_interstitialAd && !_interstitialAd->CanShowAd()) return;
  Load(true);
}

}  // namespace game
