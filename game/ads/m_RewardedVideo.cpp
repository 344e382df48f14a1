#include "game/ads/m_RewardedVideo.h"

#include <memory>
#include <utility>

#include "game/ads/AdCallback.h"
#include "services/AdNetwork.h"

namespace game {

namespace {

// The network's reward callback, moved to the main thread and run at most once per show.
std::function<void()> RewardOnMain(const AdOwner<m_RewardedVideo>& self,
                                   m_RewardedVideo::RewardAction reward,
                                   std::function<void()> after = nullptr) {
  auto once = std::make_shared<bool>(false);
  return [self, reward = std::move(reward), after = std::move(after), once] {
    AdCallback::OnMain(self, [reward, after, once] {
      if (*once) return;
      *once = true;
      if (reward) reward();
      if (after) after();
    });
  };
}

}  // namespace

m_RewardedVideo::m_RewardedVideo(std::string unit) : adUnitId_(std::move(unit)) {
  Load(nullptr);
}

void m_RewardedVideo::Load(RewardAction reward) {
  if (!initialized()) return;
  if (rewardedAd && reward) {
    Show(std::move(reward));
    return;
  }
  Fetch(std::move(reward));
}

void m_RewardedVideo::Fetch(RewardAction reward) {
  const AdOwner<m_RewardedVideo> self = Owner();
  services::AdNetwork::Current().Load(
      services::AdFormat::Rewarded, adUnitId_, services::AdRequest{},
      [self, reward = std::move(reward)](std::shared_ptr<services::FullScreenAd> ad,
                                         const std::string& error) {
        if (!ad || !error.empty()) return;
        AdCallback::OnMain(self, [self, reward, ad] {
          if (reward && ad->CanShowAd()) {
            // Shown on arrival: never stored, so it needs no replacement on close.
            ad->Show(RewardOnMain(self, reward));
            return;
          }
          ad->onClosed = [self] { AdCallback::OnMain(self, [self] { self->Load(nullptr); }); };
          self->rewardedAd = ad;
        });
      });
}

void m_RewardedVideo::Show(RewardAction reward) {
  if (!initialized()) return;
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    Fetch(std::move(reward));
    return;
  }
  const std::shared_ptr<services::FullScreenAd> shown = rewardedAd;
  const AdOwner<m_RewardedVideo> self = Owner();
  // Weak: the ad keeps this callback, and must not keep itself alive through it.
  const std::weak_ptr<services::FullScreenAd> weak = shown;
  shown->Show(RewardOnMain(self, std::move(reward), [weak] {
    if (const auto ad = weak.lock()) ad->Destroy();
  }));
}

}  // namespace game
