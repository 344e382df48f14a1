#include "game/ui/ColorPicker.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace game {

void ColorPicker::OnEnable() {
  float h = 0.0F;
  float s = 0.0F;
  float v = 0.0F;
  engine::Color::RGBToHSV(startColor, h, s, v);
  // The picked colour starts as the sliders show it: moving only one of them must not mix in
  // the saturation and brightness of whatever was picked before (black on the first opening).
  hue_ = h;
  saturation_ = s;
  brightness_ = v;
  if (engine::Image* image = preview.Get()) image->color() = engine::Color::HSVToRGB(h, s, v);
  if (Slider* slider = hueSlider.Get()) slider->SetValue(h);
  if (UIHVSlider* square = adjustsSlider.Get()) {
    square->SetValue({s, v});
    square->SetColor(h);
  }
}

void ColorPicker::Start() {
  hueSlider->onChangeValue = [this](float v) {
    hue_ = v;
    Change();
  };
  adjustsSlider->onChange = [this](engine::Vector2 v) {
    saturation_ = v.x;
    brightness_ = v.y;
    Change();
  };
}

void ColorPicker::Change() {
  const engine::Color c = engine::Color::HSVToRGB(hue_, saturation_, brightness_);
  if (engine::Image* image = preview.Get()) image->color() = c;
  if (UIHVSlider* square = adjustsSlider.Get()) square->SetColor(hue_);
  onChangeColor.Invoke(c);
  if (_onChangeColor) _onChangeColor(c);
}

void ColorPicker::ChangeMode(std::function<void(engine::Color)> callback) {
  StopAnimations();
  gameObject().SetActive(false);
  Deploy(std::move(callback));
}

void ColorPicker::Deploy(std::function<void(engine::Color)> callback) {
  if (callback) _onChangeColor = std::move(callback);
  if (gameObject().activeSelf()) {
    Dismiss();
  } else {
    Activate();
  }
}

void ColorPicker::StopAnimations() {
  // A closing still running would otherwise hide the picker after it has been opened again.
  engine::Tweens::Kill(transform());
  if (engine::CanvasGroup* layer = group.Get()) engine::Tweens::Kill(*layer);
}

void ColorPicker::Activate() {
  StopAnimations();
  transform().SetLocalScale(engine::Vector3::One() * kClosedScale);
  gameObject().SetActive(true);
  engine::Tweens::Fade(*this, *group, 1.0F, kAnimationSeconds);
  engine::Tweens::Scale(*this, transform(), engine::Vector3::One(), kAnimationSeconds)
      .Ease(engine::Ease::kInOutBack);
}

void ColorPicker::Dismiss() {
  StopAnimations();
  engine::Tweens::Fade(*this, *group, 0.0F, kAnimationSeconds);
  engine::Tweens::Scale(*this, transform(), engine::Vector3::One() * kClosedScale,
                        kAnimationSeconds)
      .OnComplete([this] { gameObject().SetActive(false); });
}

}  // namespace game
