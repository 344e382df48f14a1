#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/Transform.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/UiRect.h"

namespace engine {

// The transform of a UI object: a rectangle placed by anchors (fractions of the parent's
// rectangle), a pivot (fraction of its own), a size delta and an anchored position (pixels of
// the canvas's reference resolution). Its local position follows these; moving the transform
// directly moves the anchored position with it.
class RectTransform : public Transform {
 public:
  RectTransform() = default;

  // A new UI object under `parent`, centred on its anchors (the defaults) at `anchoredPosition`
  // with `sizeDelta`: the usual first step of building a panel from code.
  static RectTransform& CreateChild(const std::string& name, Transform& parent,
                                    Vector2 anchoredPosition, Vector2 sizeDelta);

  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  // Size beyond the anchors' span (the whole size when both anchors are equal).
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  // The pivot's offset from the anchors' reference point.
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v);
  // Lower-left corner relative to the lower-left anchor; upper-right relative to the upper-right.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);
  // Makes the rectangle this size, whatever the anchors' span.
  void SetSize(Vector2 size);

  // The rectangle in local space, relative to the pivot.
  UiRect rect() const;
  // Bottom-left, top-left, top-right, bottom-right, in world space (screen pixels on an
  // overlay canvas).
  std::array<Vector3, 4> worldCorners() const;
  Vector3 LocalToWorld(Vector3 local) const;
  // The local point (relative to the pivot) under a screen point, found by casting a ray into
  // the screen through this rectangle's plane; nullopt when the plane is edge-on.
  std::optional<Vector2> ScreenPointToLocal(Vector2 screenPoint) const;
  bool ContainsScreenPoint(Vector2 screenPoint) const;

 protected:
  void OnTransformChanged() override;

 private:
  // The pivot's position in the parent's space as the layout puts it.
  Vector2 PivotInParent() const;
  Vector2 AnchorReference() const;
  UiRect ParentRect() const;
  // Writes the local position from the layout, then lays out the children again.
  void ApplyLayout();

  Vector2 anchorMin_{0.5F, 0.5F};
  Vector2 anchorMax_{0.5F, 0.5F};
  Vector2 pivot_{0.5F, 0.5F};
  Vector2 sizeDelta_{100.0F, 100.0F};
  Vector2 anchoredPosition_;
  Vector2 applied_;  // the local x, y last written from the layout
  bool applying_ = false;
};

}  // namespace engine
