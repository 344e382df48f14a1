/*
 * Moves a content rectangle under a viewport, with Offset measuring how far a planned move would
 * leave the viewport uncovered. During a drag the handlers place the content and LateUpdate only
 * samples its speed; after release LateUpdate takes over, gliding by that speed or springing an
 * overshoot back. Wheel steps and normalized positions take effect at once and clear the speed.
 * Position changes go through SetContentPosition, which holds unscrolled axes still.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>
#include <optional>

#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Content that stops this close to where a spring takes it has arrived.
constexpr float kSettled = 0.01F;
// Slower than this (pixels a second) counts as stopped.
constexpr float kStopSpeed = 1.0F;
// How fast the drag speed follows the finger (per second).
constexpr float kVelocityFollow = 10.0F;

float& Axis(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// How far content spanning cMin..cMax must move to cover vMin..vMax; content shorter than
// the view rests at the high end (`restHigh`) or the low one.
float AxisOffset(float cMin, float cMax, float vMin, float vMax, bool restHigh) {
  // Handled first, because short content cannot meet both ends. For a view of 0..100, content at
  // 20..220 returns -20 and content at -150..50 returns 50.
  if (cMax - cMin <= vMax - vMin) return restHigh ? vMax - cMax : vMin - cMin;
  if (cMin > vMin) return vMin - cMin;
  if (cMax < vMax) return vMax - cMax;
  return 0.0F;
}

// How much of `overStretch` a drag past the end shows: less and less the further it goes,
// never more than the view's size.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0.0F) return 0.0F;
  // With a view of 100, an overstretch of 100 gives (1 - 1/1.55) * 100, about 35.5, and one of 200
  // about 52.4. The sign follows overStretch.
  return (1.0F - 1.0F / (std::fabs(overStretch) * 0.55F / viewSize + 1.0F)) * viewSize *
         Sign(overStretch);
}

}  // namespace

// Null when no viewport is set and this object's own transform is not a RectTransform.
RectTransform* ScrollView::View() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return dynamic_cast<RectTransform*>(&transform());
}

// Needs content_ to be set. The result is in the viewport's space only because the content is its
// direct child; scale is counted, rotation is not.
ScrollView::Bounds ScrollView::ContentBounds(Vector2 delta) const {
  const RectTransform& c = *content_;
  const UiRect r = c.rect();
  const Vector3 lp = c.localPosition();
  const Vector3 scale = c.localScale();
  const Vector2 at = Vector2{lp.x, lp.y} + delta;
  const Vector2 s{scale.x, scale.y};
  return {at + Vector2::Scale(r.min(), s), at + Vector2::Scale(r.max(), s)};
}

Vector2 ScrollView::Offset(Vector2 delta) const {
  const UiRect view = View()->rect();
  const Bounds b = ContentBounds(delta);
  Vector2 offset;
  if (horizontal_) offset.x = AxisOffset(b.min.x, b.max.x, view.x, view.x + view.width, false);
  // y grows upwards, so resting at the high end puts a short list at the top.
  if (vertical_) offset.y = AxisOffset(b.min.y, b.max.y, view.y, view.y + view.height, true);
  return offset;
}

void ScrollView::SetContentPosition(Vector2 position) {
  RectTransform& c = *content_;
  const Vector2 current = c.anchoredPosition();
  if (!horizontal_) position.x = current.x;
  if (!vertical_) position.y = current.y;
  if (position != current) c.SetAnchoredPosition(position);
}

void ScrollView::OnBeginDrag(const PointerEventData& eventData) {
  RectTransform* view = View();
  if (!content_ || view == nullptr) return;
  // From the press, not from where the drag threshold was passed, so the rows stay under the
  // finger.
  const std::optional<Vector2> local = view->ScreenPointToLocal(eventData.pressPosition);
  if (!local) return;
  dragging_ = true;
  pointerStart_ = *local;
  contentStart_ = content_->anchoredPosition();
  lastPosition_ = contentStart_;
  velocity_ = Vector2::Zero();
}

void ScrollView::OnDrag(const PointerEventData& eventData) {
  if (!dragging_ || !content_) return;
  const std::optional<Vector2> local = View()->ScreenPointToLocal(eventData.position);
  if (!local) return;
  // Measured from the start of the drag rather than the last event, so rounding does not build up
  // and the content stays matched to the pointer after an overshoot.
  Vector2 position = contentStart_ + (*local - pointerStart_);
  const Vector2 offset = Offset(position - content_->anchoredPosition());
  position += offset;
  if (elastic_) {
    const Vector2 viewSize = View()->rect().size();
    for (int a = 0; a < 2; ++a) {
      if (Axis(offset, a) != 0.0F) {
        // The position was already pulled back to the end, so this lets part of the overshoot show
        // again: dragged 100 past the end of a 100 view, offset is -100 and the content ends up
        // about 35.5 past it.
        Axis(position, a) -= RubberDelta(Axis(offset, a), Axis(viewSize, a));
      }
    }
  }
  SetContentPosition(position);
}

void ScrollView::OnEndDrag(const PointerEventData& /*eventData*/) {
  // velocity_ is kept, as it is what LateUpdate glides on with.
  dragging_ = false;
}

void ScrollView::OnScroll(const PointerEventData& eventData) {
  if (!content_ || View() == nullptr) return;
  const Vector2 d = eventData.scrollDelta;
  Vector2 steps = d;
  // A list that scrolls one way takes either wheel; wheel down moves on towards the end.
  if (vertical_ && !horizontal_) steps = {0.0F, std::fabs(d.x) > std::fabs(d.y) ? -d.x : d.y};
  // The sign flips between axes: a wheel step of y = -1 becomes x = 1, which moves the content 40
  // pixels left at the default sensitivity and shows what lies to the right.
  if (horizontal_ && !vertical_) steps = {std::fabs(d.y) > std::fabs(d.x) ? -d.y : d.x, 0.0F};
  const Vector2 current = content_->anchoredPosition();
  Vector2 position = current - steps * scrollSensitivity_;
  position += Offset(position - current);
  velocity_ = Vector2::Zero();
  SetContentPosition(position);
}

void ScrollView::LateUpdate() {
  if (!content_ || View() == nullptr) return;
  const float dt = Time::unscaledDeltaTime();
  const Vector2 current = content_->anchoredPosition();
  // Also keeps the drag branch from dividing by zero.
  if (dt <= 0.0F) {
    lastPosition_ = current;
    return;
  }
  if (dragging_) {
    // Blending evens out jerky frames: at dt 0.02 the weight is 0.2, so a 10 pixel move (500 a
    // second) lifts a speed of 0 to 100.
    velocity_ = Vector2::Lerp(velocity_, (current - lastPosition_) / dt, dt * kVelocityFollow);
    lastPosition_ = current;
    return;
  }
  Vector2 position = current;
  const Vector2 offset = Offset(Vector2::Zero());
  const bool enabled[] = {horizontal_, vertical_};
  for (int a = 0; a < 2; ++a) {
    float& speed = Axis(velocity_, a);
    float& at = Axis(position, a);
    // An overshoot beyond the tolerance springs back even with inertia off.
    const bool springs = elastic_ && std::fabs(Axis(offset, a)) >= kSettled;
    if (!enabled[a] || (!springs && !inertia_)) {
      speed = 0.0F;
    } else if (springs) {
      const float target = at + Axis(offset, a);
      at = SmoothDamp(at, target, speed, elasticity_, dt);
      // Snaps the last fraction, so the spring finishes instead of creeping towards its target.
      if (std::fabs(target - at) < kSettled) {
        at = target;
        speed = 0.0F;
      }
    } else {
      // Raising to dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000
      // falls to 135 after one second.
      speed *= std::pow(decelerationRate_, dt);
      if (std::fabs(speed) < kStopSpeed) speed = 0.0F;
      at += speed * dt;
    }
  }
  if (!elastic_) {
    // Gliding into an end stops there.
    const Vector2 clamp = Offset(position - current);
    for (int a = 0; a < 2; ++a) {
      if (Axis(clamp, a) != 0.0F) Axis(velocity_, a) = 0.0F;
    }
    position += clamp;
  }
  SetContentPosition(position);
  lastPosition_ = content_->anchoredPosition();
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = Vector2::Zero();
}

Vector2 ScrollView::normalizedPosition() const {
  Vector2 out;
  RectTransform* view = View();
  if (!content_ || view == nullptr) return out;
  const UiRect r = view->rect();
  const Bounds b = ContentBounds();
  const Vector2 viewMin = r.min();
  const Vector2 viewSize = r.size();
  for (int a = 0; a < 2; ++a) {
    const float hidden = Axis(b.max, a) - Axis(b.min, a) - Axis(viewSize, a);
    // A 300 long content in a 100 view hides 200; with its low end 50 below the view's, the result
    // is 0.25. Content that fits leaves 0 and avoids the division.
    if (hidden > 0.0F) Axis(out, a) = (Axis(viewMin, a) - Axis(b.min, a)) / hidden;
  }
  return out;
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
  RectTransform* view = View();
  if (!content_ || view == nullptr) return;
  const UiRect r = view->rect();
  const Bounds b = ContentBounds();
  const Vector2 viewMin = r.min();
  const Vector2 viewSize = r.size();
  Vector2 anchored = content_->anchoredPosition();
  for (int a = 0; a < 2; ++a) {
    const float hidden = Axis(b.max, a) - Axis(b.min, a) - Axis(viewSize, a);
    if (hidden <= 0.0F) continue;
    const float wantedMin = Axis(viewMin, a) - Clamp01(Axis(position, a)) * hidden;
    // Shifts by the difference between wanted and present low ends, so the content's anchors and
    // pivot need no separate handling.
    Axis(anchored, a) += wantedMin - Axis(b.min, a);
  }
  velocity_ = Vector2::Zero();
  SetContentPosition(anchored);
}

}  // namespace engine
