#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace game {

// A horizontal drag control: pressing or dragging anywhere over it puts the handle under the
// pointer (kept inside the container) and gives 0 at the left end, 1 at the right end.
class Slider : public engine::Component,
               public engine::PointerDownHandler,
               public engine::DragHandler,
               public engine::EndDragHandler {
 public:
  engine::Ref<engine::RectTransform> container;
  engine::Ref<engine::RectTransform> handle;
  std::function<void(float)> onChangeValue;  // told of every press and drag
  engine::Event<float> onChange;             // for scene bindings; the drag does not raise it
  float value = 0.0F;                        // 0..1

  // Sets `value` without telling anyone and puts the handle where a drag to it would have.
  void SetValue(float v);

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnDrag(const engine::PointerEventData& eventData) override;
  void OnEndDrag(const engine::PointerEventData& eventData) override;

 protected:
  void OnEnable() override;

 private:
  void Follow(const engine::PointerEventData& eventData);
  void PlaceHandle();

  float limits_ = 0.0F;  // half the container's width
};

}  // namespace game
