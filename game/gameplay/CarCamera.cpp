#include "game/gameplay/CarCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/CustomCarController.h"
#include "game/car/CustomInput.h"
#include "game/gameplay/VirtualCamera.h"

namespace Mavren {

engine::Ref<game::CustomCarController> CarCamera::carTarget;

bool CarCamera::Initialize(engine::Ref<kit::VehicleController> vehicle) {
  carTarget.Reset(dynamic_cast<game::CustomCarController*>(vehicle.Get()));
  if (const game::CustomCarController* car = carTarget.Get()) SnapBehind(*car);
  return kit::PlayerInitializer::Initialize(vehicle);
}

// The follow eases from wherever the rig stands and does not turn at all while the car stands,
// so a car spawned facing away from the rig's start was seen side-on until it had driven off.
void CarCamera::SnapBehind(const game::CustomCarController& car) {
  const engine::Vector3 carAngles = car.transform().eulerAngles();
  currentAngle = engine::Vector3{carAngles.x + cameraXAngle, carAngles.y, 0.0F};
  pivotAngle = engine::Vector3::Zero();
  targetPivotAngle = 0.0F;
  dragAmount = engine::Vector2{};
  dragCooldown = 0.0F;
  const engine::Rigidbody* body = car.rigidbody();
  currentCamPosition = body != nullptr ? body->worldCenterOfMass() : car.transform().position();
  transform().SetPositionAndRotation(currentCamPosition, engine::Quaternion::Euler(currentAngle));
}

void CarCamera::OnDrag(engine::Vector2 delta) {
  const float sensitivity = input ? input->cameraRotateSensitivity : 1.0F;
  dragCooldown = kDragHoldSeconds;
  dragAmount.x += delta.x * sensitivity * 0.5F;
  dragAmount.y -= delta.y * sensitivity * 0.5F;
}

void CarCamera::Start() {
  currentAngle = transform().eulerAngles();
}

// The physics step has moved the car by now; the virtual camera hands the rig's view to the
// real camera in LateUpdate.
void CarCamera::Update() {
  // The pad's right stick looks around as a finger drag would, held as long as it is pushed.
  const engine::Vector2 stick{engine::Input::GetPadAxis(engine::PadAxis::kRightX),
                              engine::Input::GetPadAxis(engine::PadAxis::kRightY)};
  if (stick != engine::Vector2::Zero()) OnDrag(stick * (kPadLookRate * engine::Time::deltaTime()));
  if (const game::CustomCarController* car = carTarget.Get())
    Follow(*car, engine::Time::deltaTime());
}

void CarCamera::Follow(const game::CustomCarController& car, float dt) {
  const float v = car.currentSpeed();
  const bool reverse = car.currentGear() < 0;

  // A finger offset stays while the finger is recent or the car stands; then returns.
  if (dragCooldown > 0.0F) {
    dragCooldown -= dt;
  } else {
    const float step = dt * engine::Clamp01(v / 180.0F) * kDragReturnRate;
    dragAmount.x = engine::MoveTowardsAngle(dragAmount.x, 0.0F, step);
    dragAmount.y = engine::MoveTowardsAngle(dragAmount.y, 0.0F, step);
  }

  if (game::VirtualCamera* camera = virtualCamera.Get()) {
    camera->transform().SetLocalPosition({0.0F, cameraHeight, -cameraDistance});
    camera->transform().SetLocalRotation(engine::Quaternion::Identity());
    camera->fieldOfView = v / 100.0F * 40.0F + 50.0F;
  }

  currentYSmoothness = ySmoothness * engine::Clamp01(v / 20.0F);
  const engine::Vector3 carAngles = car.transform().eulerAngles();
  if (!reverse && v > kRecoverSpeed) {
    const float off = std::fabs(engine::DeltaAngle(carAngles.y, currentAngle.y + pivotAngle.y));
    const float share = engine::Clamp01((off - kRecoverFromAngle) / kRecoverSpan);
    currentYSmoothness = std::max(currentYSmoothness, ySmoothness * share);
  }
  currentAngle.x = engine::LerpAngle(currentAngle.x, carAngles.x + cameraXAngle, dt * 5.0F);
  currentAngle.y = engine::LerpAngle(currentAngle.y, carAngles.y, dt * currentYSmoothness);

  // Forward the camera swings toward the direction of travel (into a drift); reversing at
  // speed it looks ahead over the rear; slow or stopped it keeps its swing.
  if (v > 0.0F && !reverse) {
    targetPivotAngle = car.velocityAngle() / 1.3F;
  } else if (v > kReverseSwingSpeed && reverse) {
    targetPivotAngle = 180.0F;
  }
  pivotAngle.y = engine::LerpAngle(pivotAngle.y, targetPivotAngle, dt * currentYSmoothness);
  if (!reverse) {
    currentAngle.z =
        engine::Lerp(currentAngle.z, targetPivotAngle / driftTiltAmount * currentYSmoothness, dt);
  }

  const engine::Vector3 rigAngles{currentAngle.x + pivotAngle.x + dragAmount.x,
                                  currentAngle.y + pivotAngle.y + dragAmount.y,
                                  currentAngle.z + pivotAngle.z};
  const engine::Rigidbody* body = car.rigidbody();
  currentCamPosition = body != nullptr ? body->worldCenterOfMass() : car.transform().position();
  transform().SetPositionAndRotation(currentCamPosition, engine::Quaternion::Euler(rigAngles));
}

}  // namespace Mavren
