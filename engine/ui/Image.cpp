/*
 * Builds the mesh for each image type inside the graphic's rectangle. OnPopulateMesh first settles
 * the area to cover, shrunk if the sprite's aspect is kept, then picks one route: a single quad, a
 * sliced three by three grid, a tiled quad or a partial fill. Sliced and tiled images without a
 * sprite fall back to the plain quad. Positions and uvs are cut together, so a partial fill
 * reveals the picture instead of squeezing it.
 */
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
  // Distances along the ray to the vertical and horizontal sides; the nearer one is where it
  // leaves. A ray parallel to a side never meets it, hence infinity: with half sizes (50, 20), 0
  // degrees gives 50 and infinity, so the point lies 50 to the right.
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
    // The sprite is wider than the rectangle, so width decides. A 200 by 100 sprite in a 100 by
    // 100 rectangle becomes 100 by 50, centred.
    if (spriteAspect > r.width / r.height) {
      size.y = r.width / spriteAspect;
    } else {
      size.x = r.height * spriteAspect;
    }
    min = r.center() - size * 0.5F;
    max = r.center() + size * 0.5F;
  }
  if (type_ == ImageType::kSliced && sprite_) {
    AddSliced(mesh, min, max);
    return;
  }
  if (type_ == ImageType::kTiled && sprite_ && sprite_->size.x > 0.0F && sprite_->size.y > 0.0F) {
    const Vector2 size = max - min;
    // One quad whose uvs run past 1, leaving the repeat to texture sampling: 300 pixels across a
    // 100 pixel sprite gives u from 0 to 3.
    AddRectQuad(mesh, min, max, Vector2::Zero(),
                {size.x / sprite_->size.x, size.y / sprite_->size.y});
    return;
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
      // Origin 1 fills from the right, any other value from the left. A quarter filled from the
      // right shows u from 0.75 to 1.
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

void Image::AddSliced(UiMesh& mesh, Vector2 min, Vector2 max) const {
  const SpriteBorder& border = sprite_->border;
  const Vector2 spriteSize = sprite_->size;
  if (spriteSize.x <= 0.0F || spriteSize.y <= 0.0F) {
    AddRectQuad(mesh, min, max);
    return;
  }
  // Borders shrink together when the rectangle is smaller than they are.
  const Vector2 size = max - min;
  // Borders of 30 and 30 in a width of 40 scale by 2/3 to 20 each, so they meet without crossing.
  const float sx = border.left + border.right > size.x && border.left + border.right > 0.0F
                       ? size.x / (border.left + border.right)
                       : 1.0F;
  const float sy = border.bottom + border.top > size.y && border.bottom + border.top > 0.0F
                       ? size.y / (border.bottom + border.top)
                       : 1.0F;
  const float xs[] = {min.x, min.x + border.left * sx, max.x - border.right * sx, max.x};
  const float ys[] = {min.y, min.y + border.bottom * sy, max.y - border.top * sy, max.y};
  // The uvs use the unscaled borders, so a shrunken border still shows all of its artwork.
  const float us[] = {0.0F, border.left / spriteSize.x, 1.0F - border.right / spriteSize.x, 1.0F};
  const float vs[] = {0.0F, border.bottom / spriteSize.y, 1.0F - border.top / spriteSize.y, 1.0F};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !fillCenter_) continue;
      // Skips cells with no area, such as those of a zero border or a middle squeezed away.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      AddRectQuad(mesh, {xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row]},
                  {us[col + 1], vs[row + 1]});
    }
  }
}

void Image::AddRadialFill(UiMesh& mesh, Vector2 min, Vector2 max) const {
  const Vector2 size = max - min;
  // An empty rectangle would divide by zero in uvOf.
  if (size.x <= 0.0F || size.y <= 0.0F) return;
  const Vector2 center = (min + max) * 0.5F;
  const Vector2 half = size * 0.5F;
  constexpr float kOriginDegrees[] = {-90.0F, 0.0F, 90.0F, 180.0F};  // bottom, right, top, left
  // The clamp keeps an out-of-range origin from reading past the table.
  const float start = kOriginDegrees[std::clamp(fillOrigin_, 0, 3)];
  const float sweep = fillAmount_ * 360.0F;
  const float direction = fillClockwise_ ? -1.0F : 1.0F;

  // The fan's rim: the start, every corner the sweep passes, and the end.
  const float cornerDegrees = std::atan2(half.y, half.x) * kRad2Deg;
  // Counter-clockwise from the top right; a square gives 45, 135, 225 and 315.
  const float corners[] = {cornerDegrees, 180.0F - cornerDegrees, 180.0F + cornerDegrees,
                           360.0F - cornerDegrees};
  std::vector<float> offsets{0.0F};
  for (const float corner : corners) {
    // How far the sweep travels before it reaches this corner. On a square filled clockwise from
    // the top, the 45 degree corner is at 45 and the 315 degree one at 135, so a quarter fill
    // keeps only the first and its rim is 0, 45, 90.
    const float offset = Repeat(direction * (corner - start), 360.0F);
    // Strict on both ends, since a corner equal to the start or end would repeat a rim point and
    // add a triangle without area.
    if (offset > 0.0F && offset < sweep) offsets.push_back(offset);
  }
  // Corners are met in a different order for each start and direction, and the fan needs its rim
  // in sweep order.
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
    // The first rim point has no predecessor and adds no triangle, so a rim of three points gives
    // two.
    if (previous >= 0) mesh.AddTriangle(hub, previous, index);
    previous = index;
  }
}

}  // namespace engine
