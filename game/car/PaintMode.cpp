/*
 * Sends colours from one shared picker to the part chosen by the last button, and slider values
 * straight to the car. The current mode decides what a button does: a different target gives the
 * picker a new callback, the same target dismisses it. The handlers change the car first and the
 * shop's record second, so a call that throws leaves the record as it was.
 */
#include "game/car/PaintMode.h"

#include "game/car/Customs.h"
#include "game/car/WheelManager.h"
#include "game/data/CustomsItems.h"
#include "game/store/CarShopUI.h"
#include "game/ui/ColorPicker.h"

namespace game {

void PaintMode::OnEnable() {
  // The picker starts on the body target, so the first showing closes it (it opens on the
  // first press of a colour button).
  SetChassisMode();
}

void PaintMode::SetChassisMode() {
  if (mode_ != kBody) {
    // The callback captures this component, which therefore has to outlive the picker's use of it.
    picker->ChangeMode([this](engine::Color c) { Body(c); });
    mode_ = kBody;
  } else {
    picker->Dismiss();
    mode_ = kClosed;
  }
}

void PaintMode::SetWindowMode() {
  if (mode_ == kWindows) {
    picker->Dismiss();
    mode_ = kClosed;
  } else {
    picker->ChangeMode([this](engine::Color c) { Windows(c); });
    mode_ = kWindows;
  }
}

void PaintMode::SetWheelsMode() {
  if (mode_ == kRims) {
    picker->Dismiss();
    mode_ = kClosed;
  } else {
    picker->ChangeMode([this](engine::Color c) { Rims(c); });
    mode_ = kRims;
  }
}

void PaintMode::Body(engine::Color c) {
  paint->currentCar->SetPaintColor(c);
  paint->shopItems().colors.paint = c;
}

void PaintMode::Windows(engine::Color c) {
  paint->currentCar->SetWindowColor(c);
  paint->shopItems().colors.windows = c;
}

void PaintMode::Rims(engine::Color c) {
  paint->currentCar->SetWheelColor(c);
  paint->shopItems().colors.wheels = c;
}

void PaintMode::SetCarWheelModel(float model) {
  // The cast drops the fraction, so 2.9 selects model 2.
  const int m = static_cast<int>(model);
  paint->currentCar->SetWheelModel(m);
  paint->shopItems().adjusts.wheels = m;
}

void PaintMode::SetCarWheelMetalness(float amount) {
  paint->currentCar->SetWheelMetalness(amount);
  paint->shopItems().colors.wheelMetalness = amount;
}

void PaintMode::SetCarWheelSize(float model) {
  paint->currentCar->SetWheelSize(model);
  paint->shopItems().adjusts.wheelSize = model;
}

void PaintMode::SetCarSuspension(float suspension) {
  // Goes directly to the wheel manager, where the other sliders go through the car.
  paint->currentCar->wheelManager->SetSuspension(suspension);
  paint->shopItems().adjusts.wheelSuspension = suspension;
}

void PaintMode::SaveCustomizations() {
  const CarShopUI* shop = paint.Get();
  if (shop == nullptr) return;
  Customs* car = shop->currentCar.Get();
  if (car == nullptr) return;
  // Passes the whole record, so values set by other shop controls are saved along with the paint.
  car->SaveCustoms(shop->shopItems());
}

}  // namespace game
