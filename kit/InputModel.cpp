/*
 * Keeps one static input; Reset overwrites it in place, so held references stay valid.
 */
#include "kit/InputModel.h"

namespace kit {

namespace {
VehicleInput& PlayerSlot() {
  static VehicleInput input;
  return input;
}
}  // namespace

VehicleInput& InputModel::player() {
  return PlayerSlot();
}

void InputModel::Reset() {
  PlayerSlot() = VehicleInput{};
}

}  // namespace kit
