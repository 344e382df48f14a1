#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math/MathUtil.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Where a ray from the centre at `degrees` (counter-clockwise from +x) leaves the rectangle.
Vector2 BoundaryPoint(Vector2 center, Vector2 half, float degrees) {
  const float radians = degrees * kDeg2Rad;
  const Vector2 d{std::cos(radians), std::sin(radians)};
  const float tx = std::fabs(d.x) > 1e-6F ? half.x / std::fabs(d.x) : kInfinity;
  const float ty = std::fabs(d.y) > 1e-6F ? half.y / std::fabs(d.y) : kInfinity;
  return center + d * std::min(tx, ty);
}

}  // namespace

void Image::SetFillAmount(float amount) {
  fillAmount_ = Clamp01(amount);
}

void Image::OnPopulateMesh(UiMesh& mesh) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  const UiRect r = rt->rect();
  Vector2 min = r.min();
  Vector2 max = r.max();
  if (preserveAspect_ && sprite_ && sprite_->size.x > 0.0F && sprite_->size.y > 0.0F &&
      r.width > 0.0F && r.height > 0.0F) {
    const float spriteAspect = sprite_->size.x / sprite_->size.y;
    Vector2 size = r.size();
    if (spriteAspect > r.width / r.height) {
      size.y = r.width / spriteAspect;
    } else {
      size.x = r.height * spriteAspect;
    }
    min = r.center() - size * 0.5F;
    max = r.center() + size * 0.5F;
  }
  if (type_ != ImageType::kFilled) {
    AddRectQuad(mesh, min, max);
    return;
  }
  if (fillAmount_ <= 0.0F) return;
  const Vector2 size = max - min;
  switch (fillMethod_) {
    case FillMethod::kHorizontal: {
      const float w = size.x * fillAmount_;
      if (fillOrigin_ == 1) {
        AddRectQuad(mesh, {max.x - w, min.y}, max, {1.0F - fillAmount_, 0.0F}, Vector2::One());
      } else {
        AddRectQuad(mesh, min, {min.x + w, max.y}, Vector2::Zero(), {fillAmount_, 1.0F});
      }
      break;
    }
    case FillMethod::kVertical: {
      const float h = size.y * fillAmount_;
      if (fillOrigin_ == 1) {
        AddRectQuad(mesh, {min.x, max.y - h}, max, {0.0F, 1.0F - fillAmount_}, Vector2::One());
      } else {
        AddRectQuad(mesh, min, {max.x, min.y + h}, Vector2::Zero(), {1.0F, fillAmount_});
      }
      break;
    }
    case FillMethod::kRadial360:
      AddRadialFill(mesh, min, max);
      break;
  }
}

void Image::AddRadialFill(UiMesh& mesh, Vector2 min, Vector2 max) const {
  const Vector2 size = max - min;
  if (size.x <= 0.0F || size.y <= 0.0F) return;
  const Vector2 center = (min + max) * 0.5F;
  const Vector2 half = size * 0.5F;
  constexpr float kOriginDegrees[] = {-90.0F, 0.0F, 90.0F, 180.0F};  // bottom, right, top, left
  const float start = kOriginDegrees[std::clamp(fillOrigin_, 0, 3)];
  const float sweep = fillAmount_ * 360.0F;
  const float direction = fillClockwise_ ? -1.0F : 1.0F;

  // The fan's rim: the start, every corner the sweep passes, and the end.
  const float cornerDegrees = std::atan2(half.y, half.x) * kRad2Deg;
  const float corners[] = {cornerDegrees, 180.0F - cornerDegrees, 180.0F + cornerDegrees,
                           360.0F - cornerDegrees};
  std::vector<float> offsets{0.0F};
  for (const float corner : corners) {
    const float offset = Repeat(direction * (corner - start), 360.0F);
    if (offset > 0.0F && offset < sweep) offsets.push_back(offset);
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.push_back(sweep);

  const auto uvOf = [&](Vector2 p) {
    return Vector2{(p.x - min.x) / size.x, (p.y - min.y) / size.y};
  };
  const Color c = color();
  const int hub = mesh.AddVertex({center.x, center.y, 0.0F}, c, uvOf(center));
  int previous = -1;
  for (const float offset : offsets) {
    const Vector2 p = BoundaryPoint(center, half, start + direction * offset);
    const int index = mesh.AddVertex({p.x, p.y, 0.0F}, c, uvOf(p));
    if (previous >= 0) mesh.AddTriangle(hub, previous, index);
    previous = index;
  }
}

}  // namespace engine
