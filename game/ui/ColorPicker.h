#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/ui/Slider.h"
#include "game/ui/UIHVSlider.h"

namespace game {

// The paint shop's colour picker: a hue slider and a saturation-brightness square. Every move
// of either tells `onChangeColor` and the current target (`Deploy`) the picked colour. It opens
// with a fade and a springy grow, and closes with a fade and a shrink.
class ColorPicker : public engine::Component {
 public:
  static constexpr float kAnimationSeconds = 0.5F;
  static constexpr float kClosedScale = 0.8F;

  engine::Ref<Slider> hueSlider;                      // hue, 0..1
  engine::Ref<UIHVSlider> adjustsSlider;              // saturation (x) and brightness (y)
  engine::Color startColor = engine::Color::White();  // the sliders start here when shown
  engine::Ref<engine::Image> preview;                 // shows the picked colour
  engine::Ref<engine::CanvasGroup> group;             // the picker's opacity
  engine::Event<engine::Color> onChangeColor;
  std::function<void(engine::Color)> _onChangeColor;  // NOLINT(readability-identifier-naming)

  // Takes the sliders' hue, saturation and brightness and hands the colour on.
  void Change();
  // Hides the picker at once, then deploys it for `callback`: switching targets always plays
  // the opening again.
  void ChangeMode(std::function<void(engine::Color)> callback);
  // Makes `callback` (when given) the target, then closes an open picker or opens a closed one.
  void Deploy(std::function<void(engine::Color)> callback);
  void Activate();
  void Dismiss();

  float hue() const { return hue_; }
  float saturation() const { return saturation_; }
  float brightness() const { return brightness_; }

 protected:
  void OnEnable() override;
  void Start() override;

 private:
  void StopAnimations();

  float hue_ = 0.0F;
  float saturation_ = 0.0F;
  float brightness_ = 0.0F;
};

}  // namespace game
