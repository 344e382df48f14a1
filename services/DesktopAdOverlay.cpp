#include "services/DesktopAdOverlay.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace services {

namespace {

constexpr auto& Rect = engine::RectTransform::CreateChild;

engine::Text& Label(engine::RectTransform& rect, const std::string& text, int fontSize) {
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = fontSize;
  label.alignment() = engine::TextAnchor::kMiddleCenter;
  // The text lets clicks through, so the label on the close button does not block the button under
  // it.
  label.raycastTarget() = false;
  label.color() = engine::Color{0.97F, 0.97F, 0.97F, 1.0F};
  return label;
}

}  // namespace

std::string DesktopAdOverlay::CountdownText(double remainingSeconds) {
  if (remainingSeconds <= 0.0) return "Recompensa recebida";
  // Rounded up, so 4.2 s left reads as 5 and the count never shows 0 before the reward text
  // replaces it.
  return "Recompensa em " + std::to_string(static_cast<int>(std::ceil(remainingSeconds))) + " s";
}

DesktopAdOverlay& DesktopAdOverlay::Create(const std::string& kind, double rewardSeconds,
                                           std::function<void()> onReward,
                                           std::function<void()> onClosed) {
  engine::GameObject& root = engine::GameObject::CreateWith<engine::RectTransform>("AdOverlay");
  root.AddComponent<engine::Canvas>().sortOrder() = kSortOrder;
  engine::DontDestroyOnLoad(root);

  engine::RectTransform& cover = Rect("Cover", root.transform(), {0.0F, 0.0F}, {0.0F, 0.0F});
  // Anchors at opposite corners with a zero size make the cover fill its parent.
  cover.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  cover.gameObject().AddComponent<engine::Image>().color() =
      engine::Color{0.02F, 0.02F, 0.05F, 0.96F};

  engine::RectTransform& card = Rect("Card", cover, {0.0F, 0.0F}, {1100.0F, 620.0F});
  card.gameObject().AddComponent<engine::Image>().color() = engine::Color{0.2F, 0.42F, 0.78F, 1.0F};
  Label(Rect("Title", card, {0.0F, 180.0F}, {1000.0F, 120.0F}), kTitle, 96);
  Label(Rect("Kind", card, {0.0F, 40.0F}, {1000.0F, 80.0F}), kind, 48);

  auto& overlay = root.AddComponent<DesktopAdOverlay>();
  overlay.rewardSeconds = rewardSeconds;
  overlay.onReward = std::move(onReward);
  overlay.onClosed = std::move(onClosed);
  // Without a reward the countdown reference stays empty, which Update checks before writing to
  // it.
  if (rewardSeconds > 0.0) {
    overlay.countdown = Label(Rect("Countdown", card, {0.0F, -90.0F}, {1000.0F, 80.0F}),
                              CountdownText(rewardSeconds), 52);
  }

  engine::RectTransform& close = Rect("Close", cover, {0.0F, 0.0F}, {260.0F, 110.0F});
  // Both anchors sit in the top right corner, so the negative offsets move the button left and
  // down from there at any screen size.
  close.SetAnchors({1.0F, 1.0F}, {1.0F, 1.0F});
  close.SetAnchoredPosition({-170.0F, -95.0F});
  auto& closeImage = close.gameObject().AddComponent<engine::Image>();
  closeImage.color() = engine::Color{0.95F, 0.55F, 0.12F, 1.0F};
  Label(Rect("Label", close, {0.0F, 0.0F}, {260.0F, 110.0F}), kClose, 48);
  auto& button = close.gameObject().AddComponent<engine::Button>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(closeImage);
  const engine::Ref<DesktopAdOverlay> self(overlay);
  button.onClick().AddListener(overlay, [self] { self->Close(); });
  return overlay;
}

void DesktopAdOverlay::OnEnable() {
  ++shown_;
}

void DesktopAdOverlay::OnDisable() {
  --shown_;
}

void DesktopAdOverlay::Update() {
  // Ends the countdown for good once the reward is given, and keeps it from starting when there is
  // none.
  if (rewarded_ || rewardSeconds <= 0.0) return;
  // Real seconds: a paused game (time scale 0) still watches the ad.
  elapsed_ += engine::Time::unscaledDeltaTime();
  const double remaining = rewardSeconds - elapsed_;
  if (countdown) countdown->text() = CountdownText(remaining);
  if (remaining > 0.0) return;
  // Set before the callback, so the reward is already marked as earned if the callback asks
  // rewarded().
  rewarded_ = true;
  if (onReward) onReward();
}

// Closing before the countdown ends is allowed: onClosed is raised and the reward is not.
void DesktopAdOverlay::Close() {
  if (closed_) return;
  closed_ = true;
  // Taken out of the component first, so the callback can run after the destroy request without
  // relying on this object's members.
  std::function<void()> closed = std::move(onClosed);
  engine::Destroy(gameObject());
  if (closed) closed();
}

}  // namespace services
