#pragma once

#include <tuple>

#include "engine/core/Record.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {
class WheelCollider;
}

namespace kit {
class Wheel;
}

namespace game {

// A tyre: the forward and sideways friction curves of a wheel collider.
struct Tire {
  // The five values of one friction curve (multiples of the wheel's load).
  struct Friction {
    float extremumSlip = 0.4F;
    float extremumValue = 1.0F;
    float asymptoteSlip = 0.8F;
    float asymptoteValue = 0.5F;
    float stiffness = 1.0F;

    Friction() = default;
    explicit Friction(const engine::WheelFrictionCurve& curve);
    engine::WheelFrictionCurve Get() const;

    static constexpr auto Fields() {
      return std::tuple{engine::Field("extremumSlip", &Friction::extremumSlip),
                        engine::Field("extremumValue", &Friction::extremumValue),
                        engine::Field("asymptoteSlip", &Friction::asymptoteSlip),
                        engine::Field("asymptoteValue", &Friction::asymptoteValue),
                        engine::Field("stiffness", &Friction::stiffness)};
    }
    bool operator==(const Friction&) const = default;
  };

  Friction forwardFriction;
  Friction sidewaysFriction{engine::WheelFrictionCurve::Sideways()};

  Tire() = default;
  explicit Tire(const engine::WheelCollider& collider);

  // The kit wheel's tyre operation: both curves onto the wheel's collider.
  void ApplyTo(kit::Wheel& wheel) const;

  static constexpr auto Fields() {
    return std::tuple{engine::Field("forwardFriction", &Tire::forwardFriction),
                      engine::Field("sidewaysFriction", &Tire::sidewaysFriction)};
  }
  bool operator==(const Tire&) const = default;
};

}  // namespace game
