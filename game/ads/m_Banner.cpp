#include "game/ads/m_Banner.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "game/ads/AdCallback.h"
#include "services/AdNetwork.h"

namespace game {

m_Banner::m_Banner(std::string unit, services::AdSize size, services::AdPosition position)
    : adUnitId(std::move(unit)), size(size), position(position) {}

void m_Banner::Show() {
  if (initialized()) Init(true);
}

void m_Banner::Init(bool showOnInit) {
  if (showOnInit && ad && !ad->IsDestroyed()) {
    ad->Show();
    return;
  }
  Hide();
  ad = services::AdNetwork::Current().CreateBanner(adUnitId, size, position);
  ad->Load(services::AdRequest{});
  if (showOnInit) {
    const AdOwner<m_Banner> self = Owner();
    const std::weak_ptr<services::BannerView> created = ad;
    ad->onLoaded = [self, created] {
      AdCallback::OnMain(self, [self, created] {
        // Only the banner this Show made, and only while it is still ours.
        const auto banner = created.lock();
        if (banner && banner == self->ad && !banner->IsDestroyed()) banner->Show();
      });
    };
  }
}

void m_Banner::Hide() {
  if (!initialized() || !ad) return;
  try {
    ad->Hide();
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  }
  // Destroyed even when hiding failed, so a failed hide cannot leave a second banner behind.
  try {
    ad->Destroy();
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  }
  ad.reset();
}

}  // namespace game
