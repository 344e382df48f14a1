/*
 * Places active child rectangles into equal cells, recomputing everything from the current
 * children on each pass. LayoutNow takes the column count from columns and the total size from
 * preferredSize, then turns each child's index into a row and column. It runs on enable and on
 * each LateUpdate, so positions, sizes and anchors set on those children by hand are overwritten.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int GridLayoutGroup::ActiveChildCount() const {
  int count = 0;
  for (const Transform* child : transform().children()) {
    // Must accept the same children as the loop in LayoutNow, or the cell count and the placed
    // children would disagree.
    if (child->gameObject().activeSelf() && dynamic_cast<const RectTransform*>(child) != nullptr) {
      ++count;
    }
  }
  return count;
}

int GridLayoutGroup::columns() const {
  const int count = ActiveChildCount();
  if (count == 0) return 0;
  switch (constraint_) {
    case GridConstraint::kFixedColumnCount:
      // Capped at the number of children, so empty columns do not widen the preferred size or
      // shift the alignment.
      return std::min(std::max(1, constraintCount_), count);
    case GridConstraint::kFixedRowCount: {
      const int rowCount = std::max(1, constraintCount_);
      // Rounds up: 7 children in 3 rows need 3 columns.
      return (count + rowCount - 1) / rowCount;
    }
    case GridConstraint::kFlexible:
      break;
  }
  const auto* rt = dynamic_cast<const RectTransform*>(&transform());
  const float width = rt != nullptr ? rt->rect().width - padding_.left - padding_.right : 0.0F;
  const float step = cellSize_.x + spacing_.x;
  // n columns have only n - 1 gaps, so one gap is added to the width before dividing. Width 320
  // with cells of 100 and gaps of 10 gives 330 / 110 = 3; the small term keeps rounding from
  // losing that third column.
  const int fit =
      step > 0.0F ? static_cast<int>(std::floor((width + spacing_.x) / step + 1e-4F)) : count;
  return std::clamp(fit, 1, count);
}

int GridLayoutGroup::rows() const {
  const int count = ActiveChildCount();
  const int cols = columns();
  return cols == 0 ? 0 : (count + cols - 1) / cols;
}

Vector2 GridLayoutGroup::preferredSize() const {
  const int cols = columns();
  const int rowCount = rows();
  const auto span = [](int n, float cell, float gap) {
    return n == 0 ? 0.0F : static_cast<float>(n) * cell + static_cast<float>(n - 1) * gap;
  };
  return {padding_.left + padding_.right + span(cols, cellSize_.x, spacing_.x),
          padding_.top + padding_.bottom + span(rowCount, cellSize_.y, spacing_.y)};
}

void GridLayoutGroup::LayoutNow() {
  const auto* own = dynamic_cast<const RectTransform*>(&transform());
  if (own == nullptr) return;
  const int cols = columns();
  if (cols == 0) return;
  const UiRect area = own->rect();
  const Vector2 needed = preferredSize();
  // Spare room is shared out by the alignment (left/centre/right, top/middle/bottom).
  const Vector2 align = AnchorFraction(childAlignment_);
  // The needed size already includes the padding, so the difference is pure spare room. It goes
  // negative when the grid is too big, which then overflows according to the alignment.
  const float startX = padding_.left + (area.width - needed.x) * align.x;
  const float startY = padding_.top + (area.height - needed.y) * (1.0F - align.y);

  int index = 0;
  for (Transform* child : transform().children()) {
    auto* rt = dynamic_cast<RectTransform*>(child);
    if (rt == nullptr || !child->gameObject().activeSelf()) continue;
    const int col = index % cols;
    const int row = index / cols;
    ++index;
    const Vector2 pivot = rt->pivot();
    const float x = startX + static_cast<float>(col) * (cellSize_.x + spacing_.x);
    const float y = startY + static_cast<float>(row) * (cellSize_.y + spacing_.y);
    rt->SetAnchors({0.0F, 1.0F}, {0.0F, 1.0F});
    rt->SetSizeDelta(cellSize_);
    // Offsets run from the parent's top-left corner to the child's pivot, with y negative
    // downwards. The first 100 by 100 cell with a centred pivot and no offset lands at (50, -50).
    rt->SetAnchoredPosition({x + pivot.x * cellSize_.x, -(y + (1.0F - pivot.y) * cellSize_.y)});
  }
}

void GridLayoutGroup::OnEnable() {
  LayoutNow();
}

void GridLayoutGroup::LateUpdate() {
  LayoutNow();
}

}  // namespace engine
