/*
 * Switches the screen between touch and keyboard driving. Each frame a direct finger renews a
 * timestamp and shows the pads; once hideAfter seconds pass without one, they are hidden. Showing
 * saves each panel's anchors before moving it, and hiding restores them from that list.
 */
#include "content/gameplay/TouchControls.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace content {

namespace {

bool FingerDown() {
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    if (engine::Input::GetTouch(i).type == engine::TouchType::kDirect) return true;
  }
  return false;
}

}  // namespace

void TouchControls::Update() {
  const float now = engine::Time::unscaledTime();
  if (FingerDown()) {
    lastTouch_ = now;
    if (!shown_) Show();
    return;
  }
  // Unscaled, so a paused game still hides them from a player who went back to the keys.
  if (shown_ && hideAfter > 0.0F && now - lastTouch_ >= hideAfter) Hide();
}

void TouchControls::Show() {
  // Set even when the pads are already up, so a call made without a finger restarts the countdown
  // too.
  lastTouch_ = engine::Time::unscaledTime();
  // A second pass would save the lifted anchors as the original ones, and Hide could not put the
  // panels back.
  if (shown_) return;
  shown_ = true;
  if (engine::GameObject* group = pads.Get()) group->SetActive(true);
  if (engine::GameObject* help = keyHint.Get()) help->SetActive(false);
  placed_.clear();
  for (const Lift& lift : lifts) {
    engine::RectTransform* rect = lift.rect.Get();
    if (rect == nullptr) continue;
    placed_.push_back({lift.rect, rect->anchorMin(), rect->anchorMax()});
    rect->SetAnchors(lift.anchor, lift.anchor);
  }
}

void TouchControls::Hide() {
  if (!shown_) return;
  shown_ = false;
  if (engine::GameObject* group = pads.Get()) group->SetActive(false);
  if (engine::GameObject* help = keyHint.Get()) help->SetActive(true);
  for (const Placed& place : placed_) {
    if (engine::RectTransform* rect = place.rect.Get())
      rect->SetAnchors(place.anchorMin, place.anchorMax);
  }
  placed_.clear();
}

}  // namespace content
