#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class Rigidbody;
}

namespace kit {

class CarController;

// A towable body. A car holds it at its hitch with a spring and damper between the two
// connector points, applied every physics step while connected. The gains follow the
// effective mass at the hitch, so light trailers stay stable at the fixed step.
class Trailer : public engine::Component {
 public:
  engine::Vector3 connectorPosition;  // local, m: the coupling at the drawbar's tip
  float hitchFrequency = 4.0F;        // Hz of the coupling's spring
  float hitchDampingRatio = 1.0F;     // 1 = critically damped

  engine::Rigidbody* rigidbody() const;
  engine::Vector3 connectorWorld() const;
  // The car towing it, empty when loose.
  CarController* car() const { return car_.Get(); }

 private:
  friend class CarController;
  engine::Ref<CarController> car_;
};

}  // namespace kit
