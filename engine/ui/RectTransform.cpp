#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"

namespace engine {

RectTransform& RectTransform::CreateChild(const std::string& name, Transform& parent,
                                          Vector2 anchoredPosition, Vector2 sizeDelta) {
  GameObject& object = GameObject::CreateWith<RectTransform>(name, &parent);
  auto& rect = static_cast<RectTransform&>(object.transform());
  rect.SetSizeDelta(sizeDelta);
  rect.SetAnchoredPosition(anchoredPosition);
  return rect;
}
namespace {

Vector3 PivotPoint(Vector2 xy, float z) {
  return {xy.x, xy.y, z};
}

// Divides by a scale; false when an axis is flattened to nothing.
}  // namespace

void RectTransform::SetAnchorMin(Vector2 v) {
  anchorMin_ = v;
  ApplyLayout();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  anchorMax_ = v;
  ApplyLayout();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  ApplyLayout();
}

void RectTransform::SetPivot(Vector2 v) {
  pivot_ = v;
  ApplyLayout();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  ApplyLayout();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  ApplyLayout();
}

Vector2 RectTransform::offsetMin() const {
  return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::One() - pivot_);
  ApplyLayout();
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  ApplyLayout();
}

void RectTransform::SetSize(Vector2 size) {
  const Vector2 span = Vector2::Scale(ParentRect().size(), anchorMax_ - anchorMin_);
  sizeDelta_ = size - span;
  ApplyLayout();
}

UiRect RectTransform::ParentRect() const {
  if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {};
}

UiRect RectTransform::rect() const {
  const Vector2 size = Vector2::Scale(ParentRect().size(), anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
  const UiRect p = ParentRect();
  const Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return p.min() + Vector2::Scale(p.size(), anchor);
}

Vector2 RectTransform::PivotInParent() const {
  return AnchorReference() + anchoredPosition_;
}

Vector3 RectTransform::LocalToWorld(Vector3 local) const {
  const Vector3 inParent = PivotPoint(PivotInParent(), localPosition().z) +
                           localRotation() * Vector3::Scale(localScale(), local);
  const Transform* p = parent();
  if (const auto* rp = dynamic_cast<const RectTransform*>(p)) return rp->LocalToWorld(inParent);
  return p != nullptr ? p->TransformPoint(inParent) : inParent;
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
  const UiRect r = rect();
  return {LocalToWorld({r.x, r.y, 0.0F}), LocalToWorld({r.x, r.y + r.height, 0.0F}),
          LocalToWorld({r.x + r.width, r.y + r.height, 0.0F}),
          LocalToWorld({r.x + r.width, r.y, 0.0F})};
}

std::optional<Vector2> RectTransform::ScreenPointToLocal(Vector2 screenPoint) const {
  // The rectangle's plane is spanned by its own x and y axes as placed on the screen. Working
  // from those (rather than inverting each level's scale) keeps a rectangle with a zero depth
  // scale hittable: buttons that shrink on hover are tweened to a z scale of 0.
  // Long axes keep the rounding of the screen-sized positions out of the result.
  constexpr float kSpan = 1024.0F;
  const Vector3 origin = LocalToWorld(Vector3::Zero());
  const Vector3 axisX = LocalToWorld({kSpan, 0.0F, 0.0F}) - origin;
  const Vector3 axisY = LocalToWorld({0.0F, kSpan, 0.0F}) - origin;
  const Vector3 normal = Vector3::Cross(axisX, axisY);
  const Vector3 ray = Vector3::Forward();  // straight into the screen
  const float facing = Vector3::Dot(normal, ray);
  if (std::fabs(facing) < 1e-6F * std::max(normal.magnitude(), 1e-12F)) return std::nullopt;
  const Vector3 start{screenPoint.x, screenPoint.y, 0.0F};
  const float t = Vector3::Dot(normal, origin - start) / facing;
  const Vector3 offset = start + ray * t - origin;
  // The hit point in the axes' coordinates (they need not be at right angles or unit length).
  const float xx = Vector3::Dot(axisX, axisX);
  const float xy = Vector3::Dot(axisX, axisY);
  const float yy = Vector3::Dot(axisY, axisY);
  const float det = xx * yy - xy * xy;
  if (!(std::fabs(det) > 0.0F)) return std::nullopt;
  const float dx = Vector3::Dot(offset, axisX);
  const float dy = Vector3::Dot(offset, axisY);
  return Vector2{kSpan * (dx * yy - dy * xy) / det, kSpan * (dy * xx - dx * xy) / det};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  const std::optional<Vector2> local = ScreenPointToLocal(screenPoint);
  return local.has_value() && rect().Contains(*local);
}

void RectTransform::ApplyLayout() {
  const Vector2 xy = PivotInParent();
  const Vector3 lp = localPosition();
  applied_ = xy;
  if (lp.x != xy.x || lp.y != xy.y) {
    applying_ = true;
    SetLocalPosition({xy.x, xy.y, lp.z});
    applying_ = false;
  }
  for (Transform* child : children()) {
    if (auto* rc = dynamic_cast<RectTransform*>(child)) rc->ApplyLayout();
  }
}

void RectTransform::OnTransformChanged() {
  if (applying_) return;
  const Vector3 lp = localPosition();
  if (lp.x != applied_.x || lp.y != applied_.y) {
    // Moved as a plain transform (position set, tweened, re-parented keeping its place).
    applied_ = {lp.x, lp.y};
    anchoredPosition_ = applied_ - AnchorReference();
    return;
  }
  const Vector2 wanted = PivotInParent();
  if (wanted != applied_) {
    // Re-parented keeping its local values: the new parent's rectangle places it.
    applied_ = wanted;
    applying_ = true;
    SetLocalPosition({wanted.x, wanted.y, lp.z});
    applying_ = false;
  }
}

}  // namespace engine
