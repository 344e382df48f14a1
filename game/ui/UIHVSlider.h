#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIColorQuad.h"

namespace game {

// The colour square as a two-axis drag control: the handle follows the pointer inside the
// square; x gives the saturation, y the brightness, 0..1 each from the bottom left.
class UIHVSlider : public UIColorQuad,
                   public engine::PointerDownHandler,
                   public engine::DragHandler {
 public:
  engine::Ref<engine::RectTransform> handle;
  std::function<void(engine::Vector2)> onChange;  // told of every press and drag
  engine::Vector2 value;                          // 0..1 each

  // Sets `value` without telling anyone and puts the handle where a drag to it would have.
  void SetValue(engine::Vector2 v);
  // Tints the square (its top right corner).
  void SetColor(engine::Color c);
  // Tints the square with the pure hue (full saturation and brightness).
  void SetColor(float hue);

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnDrag(const engine::PointerEventData& eventData) override;

 protected:
  void OnEnable() override;

 private:
  void Follow(const engine::PointerEventData& eventData);
  void PlaceHandle();

  engine::Vector2 limits_;  // half the square's width and height
};

}  // namespace game
