/*
 * Keeps a rewarded ad loaded and pays the caller's reward on the main thread. Show uses the stored
 * ad if it can be shown; otherwise it passes the reward to Load, which shows the new ad on
 * arrival.
 */
#include "game/ads/m_RewardedInterstitial.h"

#include <memory>
#include <utility>

#include "game/ads/AdCallback.h"
#include "services/AdNetwork.h"

namespace game {

namespace {

std::function<void()> RewardOnMain(const AdOwner<m_RewardedInterstitial>& self,
                                   m_RewardedInterstitial::RewardAction reward) {
  // Shared by all copies of the callback, so a reward reported twice still pays once. The flag is
  // read and set only inside the main-thread step.
  auto once = std::make_shared<bool>(false);
  return [self, reward = std::move(reward), once] {
    AdCallback::OnMain(self, [reward, once] {
      if (*once || !reward) return;
      *once = true;
      reward();
    });
  };
}

}  // namespace

m_RewardedInterstitial::m_RewardedInterstitial(std::string unit) : adUnitId_(std::move(unit)) {
  Load(nullptr);
}

void m_RewardedInterstitial::Load(RewardAction reward) {
  // An empty unit switches the format off (the network would only refuse it).
  if (adUnitId_.empty()) return;
  const AdOwner<m_RewardedInterstitial> self = Owner();
  services::AdNetwork::Current().Load(
      services::AdFormat::RewardedInterstitial, adUnitId_, services::AdRequest{},
      [self, reward = std::move(reward)](std::shared_ptr<services::FullScreenAd> ad,
                                         const std::string& error) {
        if (!ad || !error.empty()) return;
        AdCallback::OnMain(self, [self, reward, ad] {
          ad->onClosed = [self] { AdCallback::OnMain(self, [self] { self->KeepLoaded(); }); };
          // KeepLoaded passes no reward, so its ad skips this branch and is stored.
          if (reward && ad->CanShowAd()) {
            ad->Show(RewardOnMain(self, reward));
            return;
          }
          self->rewardedAd = ad;
        });
      });
}

void m_RewardedInterstitial::Show(RewardAction reward) {
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    // The reward travels with the request and is paid only if that ad is shown and earned.
    Load(std::move(reward));
    return;
  }
  rewardedAd->Show(RewardOnMain(Owner(), std::move(reward)));
}

}  // namespace game
