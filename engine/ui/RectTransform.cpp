#include "engine/ui/RectTransform.h"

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
bool Unscale(Vector3& v, Vector3 scale) {
  constexpr float kTiny = 1e-12F;
  if (std::fabs(scale.x) < kTiny || std::fabs(scale.y) < kTiny || std::fabs(scale.z) < kTiny) {
    return false;
  }
  v = {v.x / scale.x, v.y / scale.y, v.z / scale.z};
  return true;
}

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
  std::vector<const RectTransform*> chain{this};
  while (const auto* rp = dynamic_cast<const RectTransform*>(chain.back()->parent())) {
    chain.push_back(rp);
  }
  // A ray straight into the screen, taken down the hierarchy into this rectangle's space.
  Vector3 origin{screenPoint.x, screenPoint.y, 0.0F};
  Vector3 direction = Vector3::Forward();
  if (const Transform* outer = chain.back()->parent()) {
    origin = outer->InverseTransformPoint(origin);
    direction = outer->InverseTransformVector(direction);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform& rt = **it;
    const Quaternion inverse = Quaternion::Inverse(rt.localRotation());
    origin = inverse * (origin - PivotPoint(rt.PivotInParent(), rt.localPosition().z));
    direction = inverse * direction;
    if (!Unscale(origin, rt.localScale()) || !Unscale(direction, rt.localScale())) {
      return std::nullopt;
    }
  }
  if (std::fabs(direction.z) < 1e-6F) return std::nullopt;
  const float t = -origin.z / direction.z;
  return Vector2{origin.x + direction.x * t, origin.y + direction.y * t};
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
