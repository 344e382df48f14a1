/*
 * A one-shot test ad: Show marks it as used, raises onOpened and hands the rest to a
 * DesktopAdOverlay, which reports the reward and the close.
 */
#include "services/DesktopFullScreenAd.h"

#include <memory>
#include <utility>

#include "services/DesktopAdOverlay.h"

namespace services {

DesktopFullScreenAd::DesktopFullScreenAd(AdFormat format, std::string unit, double rewardSeconds)
    : format_(format), unit_(std::move(unit)), rewardSeconds_(rewardSeconds) {}

const char* DesktopFullScreenAd::KindText(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "Anúncio de teste";
    case AdFormat::Rewarded:
    case AdFormat::RewardedInterstitial:
      return "Anúncio de teste com recompensa";
    case AdFormat::AppOpen:
      return "Anúncio de abertura de teste";
  }
  // Reached only by a value outside the enumerators.
  return "Anúncio de teste";
}

std::string DesktopFullScreenAd::ResponseInfo() const {
  return "desktop stand-in, unit " + unit_;
}

void DesktopFullScreenAd::Show(std::function<void()> onReward) {
  // Set before onOpened, so a handler that asks CanShowAd already gets false.
  shown_ = true;
  // The other formats pass 0 seconds, for which the overlay shows no countdown and never calls
  // onReward.
  const bool rewarded = format_ == AdFormat::Rewarded || format_ == AdFormat::RewardedInterstitial;
  if (onOpened) onOpened();
  // The overlay may outlive this ad's owner: it reports through copies of the events.
  DesktopAdOverlay::Create(KindText(format_), rewarded ? rewardSeconds_ : 0.0, std::move(onReward),
                           onClosed);
}

}  // namespace services
