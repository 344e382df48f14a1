#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"

namespace game {

class CarShopUI;
class ColorPicker;

// The paint and wheel editor: three buttons point the colour picker at the body, the windows
// or the rims (pressing the open one closes it), and sliders set the rim model, rim metalness,
// wheel size and suspension. Every change shows on the shop's car at once and goes into its
// record; only SaveCustomizations writes the record to the model's file.
class PaintMode : public engine::Component {
 public:
  static constexpr int kClosed = -1;
  static constexpr int kBody = 0;
  static constexpr int kWindows = 1;
  static constexpr int kRims = 2;

  engine::Ref<ColorPicker> picker;
  engine::Ref<CarShopUI> paint;

  void SetChassisMode();
  void SetWindowMode();
  void SetWheelsMode();
  // The slider's value truncated to a rim model; the record keeps it as it is, the wheels clamp
  // it to their pack when applying.
  void SetCarWheelModel(float model);
  void SetCarWheelMetalness(float amount);
  void SetCarWheelSize(float model);
  // Applied clamped by the wheels; recorded as given.
  void SetCarSuspension(float suspension);
  // Writes the shop car's record to its model's file; nothing without a car.
  void SaveCustomizations();

  int mode() const { return mode_; }

 protected:
  void OnEnable() override;

 private:
  void Body(engine::Color c);
  void Windows(engine::Color c);
  void Rims(engine::Color c);

  int mode_ = kBody;  // which target the picker feeds, kClosed when it is shut
};

}  // namespace game
