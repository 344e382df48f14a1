#pragma once

#include "engine/core/Component.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

// Space kept clear inside a layout's rectangle, in pixels.
struct RectOffset {
  float left = 0.0F;
  float right = 0.0F;
  float top = 0.0F;
  float bottom = 0.0F;
};

enum class GridConstraint { kFlexible, kFixedColumnCount, kFixedRowCount };

// Lays the active child rectangles out in rows of equal cells, left to right and top to bottom,
// after every LateUpdate (and on LayoutNow). A flexible grid fits as many columns as the width
// takes.
class GridLayoutGroup : public Component {
 public:
  RectOffset& padding() { return padding_; }
  Vector2& cellSize() { return cellSize_; }  // pixels
  Vector2& spacing() { return spacing_; }    // pixels between cells
  TextAnchor& childAlignment() { return childAlignment_; }
  GridConstraint& constraint() { return constraint_; }
  int& constraintCount() { return constraintCount_; }

  void LayoutNow();
  // Columns and rows the current children take.
  int columns() const;
  int rows() const;
  // The size the grid needs for its children, padding included.
  Vector2 preferredSize() const;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  int ActiveChildCount() const;

  RectOffset padding_;
  Vector2 cellSize_{100.0F, 100.0F};
  Vector2 spacing_;
  TextAnchor childAlignment_ = TextAnchor::kUpperLeft;
  GridConstraint constraint_ = GridConstraint::kFlexible;
  int constraintCount_ = 2;
};

}  // namespace engine
