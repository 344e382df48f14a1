/*
 * Keeps a root canvas fitted to the screen by scaling its transform and sizing its rectangle in
 * reference pixels. Enabling registers the canvas with the event system and fits it at once;
 * disabling unregisters it. Nested canvases are left alone by Refresh, so they follow the root's
 * scale through the hierarchy.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Canvas::isRootCanvas() const {
  // The walk starts at the parent, so the canvas does not find itself; whether an ancestor canvas
  // is enabled is not checked.
  for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
    if (t->gameObject().GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

RectTransform* Canvas::rectTransform() const {
  return dynamic_cast<RectTransform*>(&transform());
}

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float matchWidthOrHeight) {
  // A zero or negative size would break the division or the logarithm, so the scale falls back to
  // 1.
  if (screen.x <= 0.0F || screen.y <= 0.0F || reference.x <= 0.0F || reference.y <= 0.0F) {
    return 1.0F;
  }
  // Blend in log space so 0.5 treats a screen twice as wide as it is tall fairly both ways.
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  // With a 3840x1080 screen, a 1920x1080 reference and a match of 0.5, the logs are 1 and 0, their
  // blend is 0.5 and the scale is about 1.41.
  return std::exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

void Canvas::Refresh() {
  RectTransform* rt = rectTransform();
  if (rt == nullptr || !isRootCanvas()) return;
  const Screen& screen = Platform::screen();
  const Vector2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
  scaleFactor_ = ScaleFor(size, referenceResolution_, matchWidthOrHeight_);
  // Dividing by the scale cancels it out: a 3840x2160 screen at scale 2 gets a 1920x1080 rectangle
  // that still covers every pixel. The setters below run only when a value differs, so an
  // unchanged screen causes no writes.
  const Vector2 scaled = size / scaleFactor_;
  const Vector3 scale{scaleFactor_, scaleFactor_, scaleFactor_};
  if (rt->localScale() != scale) rt->SetLocalScale(scale);
  if (rt->localRotation() != Quaternion::Identity()) rt->SetLocalRotation(Quaternion::Identity());
  if (rt->anchorMin() != rt->anchorMax()) rt->SetAnchors(Vector2{0.5F, 0.5F}, {0.5F, 0.5F});
  if (rt->pivot() != Vector2{0.5F, 0.5F}) rt->SetPivot({0.5F, 0.5F});
  if (rt->sizeDelta() != scaled) rt->SetSizeDelta(scaled);
  if (rt->anchoredPosition() != size * 0.5F) rt->SetAnchoredPosition(size * 0.5F);
}

void Canvas::OnEnable() {
  if (rectTransform() == nullptr) {
    Log::Error("Canvas '" + gameObject().name + "' needs a RectTransform");
    return;
  }
  Engine::Current().Module<EventSystem>().Register(*this);
  Refresh();
}

void Canvas::OnDisable() {
  if (EventSystem* events = Engine::Current().FindModule<EventSystem>()) events->Unregister(*this);
}

}  // namespace engine
