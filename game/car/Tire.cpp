/*
 * Converts friction curves between catalog records and the engine's type, and fits a tyre's pair
 * of curves to a kit wheel.
 */
#include "game/car/Tire.h"

#include "engine/physics/WheelCollider.h"
#include "kit/Wheel.h"

namespace game {

Tire::Friction::Friction(const engine::WheelFrictionCurve& curve)
    : extremumSlip(curve.extremumSlip),
      extremumValue(curve.extremumValue),
      asymptoteSlip(curve.asymptoteSlip),
      asymptoteValue(curve.asymptoteValue),
      stiffness(curve.stiffness) {}

engine::WheelFrictionCurve Tire::Friction::Get() const {
  // The braces fill the curve by position, so this order must follow the engine's declaration.
  return engine::WheelFrictionCurve{extremumSlip, extremumValue, asymptoteSlip, asymptoteValue,
                                    stiffness};
}

Tire::Tire(const engine::WheelCollider& collider)
    : forwardFriction(collider.forwardFriction), sidewaysFriction(collider.sidewaysFriction) {}

void Tire::ApplyTo(kit::Wheel& wheel) const {
  // Forward comes first; both arguments have the same type, so a swap would still compile.
  wheel.SetFriction(forwardFriction.Get(), sidewaysFriction.Get());
}

}  // namespace game
