#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class RectTransform;

// Scrolls a content rectangle inside a viewport by drag, mouse wheel and inertia (the store,
// garage and room lists). Put it on the viewport object, with an Image there to catch the
// pointer between rows and usually a RectMask to clip them; `content` is a direct child
// RectTransform holding the rows, moved through its anchored position. Content is kept
// covering the viewport on each scrolled axis; content shorter than the viewport rests at the
// top (vertical) or left (horizontal). Elastic content may be dragged past an end, stretching
// less the further it goes, and springs back on release; with elastic off it stops hard at
// the ends. Released with speed, it glides on and slows by `decelerationRate`. The wheel moves
// `scrollSensitivity` pixels a step and never overshoots. Runs on real time, so lists scroll
// while the game is paused.
class ScrollView : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  Ref<RectTransform>& content() { return content_; }
  // The visible area; null uses this object's RectTransform.
  Ref<RectTransform>& viewport() { return viewport_; }
  bool& horizontal() { return horizontal_; }
  bool& vertical() { return vertical_; }
  bool& elastic() { return elastic_; }
  float& elasticity() { return elasticity_; }  // seconds the spring takes to bring it back
  bool& inertia() { return inertia_; }
  float& decelerationRate() { return decelerationRate_; }    // share of speed kept per second
  float& scrollSensitivity() { return scrollSensitivity_; }  // pixels per wheel step

  // Content speed in viewport pixels a second.
  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vector2::Zero(); }
  bool isDragging() const { return dragging_; }
  // 0 at the left or bottom end, 1 at the right or top; 0 on an axis whose content fits.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);

  void OnBeginDrag(const PointerEventData& eventData) override;
  void OnDrag(const PointerEventData& eventData) override;
  void OnEndDrag(const PointerEventData& eventData) override;
  void OnScroll(const PointerEventData& eventData) override;

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 min;
    Vector2 max;
  };

  RectTransform* View() const;
  // The content's rectangle in the viewport's space, were it moved by `delta`.
  Bounds ContentBounds(Vector2 delta = Vector2::Zero()) const;
  // How far the content, moved by `delta`, must move back to cover the viewport.
  Vector2 Offset(Vector2 delta) const;
  void SetContentPosition(Vector2 position);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  bool elastic_ = true;
  float elasticity_ = 0.1F;
  bool inertia_ = true;
  float decelerationRate_ = 0.135F;
  float scrollSensitivity_ = 40.0F;

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStart_;  // viewport-local point of the press that began the drag
  Vector2 contentStart_;  // content's anchored position then
  Vector2 lastPosition_;  // content's anchored position at the last LateUpdate
};

}  // namespace engine
