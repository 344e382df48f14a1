#include "services/DesktopBannerView.h"

#include <utility>

#include "engine/core/MainThread.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "services/TimerThread.h"

namespace services {

DesktopBannerView::DesktopBannerView(std::string unit, AdPosition position,
                                     std::shared_ptr<TimerThread> timer, double loadDelaySeconds)
    : unit_(std::move(unit)),
      position_(position),
      timer_(timer),
      loadDelaySeconds_(loadDelaySeconds) {}

void DesktopBannerView::Load(const AdRequest& /*request*/) {
  const std::shared_ptr<TimerThread> timer = timer_.lock();
  if (!timer) return;
  // The load finishes on the timer's thread, as a phone SDK's does, and the loaded event is then
  // raised on the main thread with the handler set by then: callers subscribe after Load, as
  // they do with a real SDK, and the view itself is never touched off the main thread.
  timer->After(loadDelaySeconds_, [view = weak_from_this()] {
    engine::MainThread::Post([view] {
      const std::shared_ptr<DesktopBannerView> banner = view.lock();
      if (banner && !banner->destroyed_ && banner->onLoaded) banner->onLoaded();
    });
  });
}

void DesktopBannerView::Show() {
  if (destroyed_) return;
  if (strip_) {
    strip_->SetActive(true);
    return;
  }
  engine::GameObject& root = engine::GameObject::CreateWith<engine::RectTransform>("AdBanner");
  root.AddComponent<engine::Canvas>().sortOrder() = 900;
  engine::DontDestroyOnLoad(root);
  engine::GameObject& band =
      engine::GameObject::CreateWith<engine::RectTransform>("Strip", &root.transform());
  auto& rect = static_cast<engine::RectTransform&>(band.transform());
  const float y = position_ == AdPosition::Top ? 1.0F : 0.0F;
  rect.SetAnchors({0.0F, y}, {1.0F, y});
  rect.SetPivot({0.5F, y});
  rect.SetSizeDelta({0.0F, kHeight});
  rect.SetAnchoredPosition({0.0F, 0.0F});
  band.AddComponent<engine::Image>().color() = engine::Color{0.98F, 0.85F, 0.3F, 1.0F};
  engine::GameObject& textObject =
      engine::GameObject::CreateWith<engine::RectTransform>("Label", &band.transform());
  auto& textRect = static_cast<engine::RectTransform&>(textObject.transform());
  textRect.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  textRect.SetSizeDelta({0.0F, 0.0F});
  auto& label = textObject.AddComponent<engine::Text>();
  label.text() = kText;
  label.fontSize() = 36;
  label.alignment() = engine::TextAnchor::kMiddleCenter;
  label.raycastTarget() = false;
  label.color() = engine::Color{0.1F, 0.1F, 0.12F, 1.0F};
  strip_.Reset(&root);
}

void DesktopBannerView::Hide() {
  if (strip_) strip_->SetActive(false);
}

void DesktopBannerView::Destroy() {
  destroyed_ = true;
  if (strip_) engine::Destroy(strip_);
  strip_.Reset();
}

}  // namespace services
