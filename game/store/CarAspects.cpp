/*
 * Sets the gauge's fill to capacity over 1000: 250 fills a quarter.
 */
#include "game/store/CarAspects.h"

namespace game {

void CarAspects::Active(const SellingCar& car) {
  if (engine::Image* gauge = capacity.Get())
    gauge->SetFillAmount(car.transportCapacity / kFullCapacity);
}

}  // namespace game
