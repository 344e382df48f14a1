#include "kit/CarController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/WheelHit.h"
#include "kit/Trailer.h"

namespace kit {

namespace {
// Below this forward speed (m/s) the brake control turns into reverse and back.
constexpr float kDirectionChangeSpeed = 0.3F;
// Below this speed (m/s), with no control given, the brakes hold the car still.
constexpr float kHoldSpeed = 1.0F;
// Share of each wheel's brake torque used to hold a car at rest.
constexpr float kHoldBrakeShare = 0.3F;
constexpr float kKmhPerUnit = 3.6F;

template <class T>
void EnsureConfig(std::shared_ptr<T>& config, const char* what, const std::string& car) {
  if (config) return;
  config = std::make_shared<T>();
  engine::Log::Warning("Car " + car + ": no " + what + " configuration, using the kit's defaults");
}
}  // namespace

void CarController::OnCreate() {
  Initialize();
}

void CarController::Initialize() {
  const std::string& label = vehicleName.empty() ? gameObject().name : vehicleName;
  EnsureConfig(engineConfig, "engine", label);
  EnsureConfig(gearboxConfig, "gearbox", label);
  EnsureConfig(steerConfig, "steering", label);

  if (wheels.empty()) {
    for (Wheel* wheel : gameObject().GetComponentsInChildren<Wheel>(true))
      wheels.emplace_back(wheel);
  }
  states_.clear();
  for (const engine::Ref<Wheel>& ref : wheels) {
    Wheel* wheel = ref.Get();
    if (wheel == nullptr) continue;
    states_.push_back(
        WheelState{engine::Ref<Wheel>(wheel), wheel->DriveWheel, wheel->HandBrakeWheel});
  }
  for (std::size_t i = 0; i + 1 < wheels.size(); i += 2) {
    Wheel* left = wheels[i].Get();
    Wheel* right = wheels[i + 1].Get();
    if (left == nullptr || right == nullptr) continue;
    left->SetAxlePartner(right);
    right->SetAxlePartner(left);
  }

  engine::Rigidbody* body = rigidbody();
  if (body != nullptr && centerOfMass) {
    body->SetCenterOfMass(body->transform().InverseTransformPoint(centerOfMass->position()));
  }
  gear_ = gear_ < 0 ? -1 : engine::Clamp(gear_, 1, std::max(gearboxConfig->gearCount(), 1));
  initialized_ = true;
}

int CarController::drivenWheelCount() const {
  return static_cast<int>(
      std::count_if(states_.begin(), states_.end(), [](const WheelState& s) { return s.driven; }));
}

void CarController::ShiftUp() {
  if (gear_ < 0) {
    gear_ = 1;
  } else if (gearboxConfig && gear_ < gearboxConfig->gearCount()) {
    ++gear_;
  } else {
    return;
  }
  shiftTimer_ = gearboxConfig ? gearboxConfig->shiftTime : 0.0F;
}

void CarController::ShiftDown() {
  if (gear_ > 1) {
    --gear_;
  } else if (gear_ == 1) {
    gear_ = -1;
  } else {
    return;
  }
  shiftTimer_ = gearboxConfig ? gearboxConfig->shiftTime : 0.0F;
}

void CarController::FixedUpdate() {
  // A controller added before its wheels (outside a build) picks them up once they exist.
  if (!initialized_ || (wheels.empty() && states_.empty())) Initialize();
  PullInput();
  const engine::Rigidbody* body = rigidbody();
  if (body == nullptr) return;
  const float dt = engine::Time::fixedDeltaTime();
  const float forwardSpeed = engine::Vector3::Dot(body->velocity(), transform().forward());
  const float speedKmh = std::fabs(forwardSpeed) * kKmhPerUnit;
  Steer(dt, speedKmh);
  UpdateRpm(forwardSpeed);
  float brake = 0.0F;
  const float drive = UpdateGearbox(dt, forwardSpeed, input().throttle, brake);
  ApplyWheelTorques(dt, drive, brake, input().handbrake, speedKmh);
  ApplyAntiRoll();
  AssistStraightLine();
  PullTrailer();
}

void CarController::AssistStraightLine() {
  constexpr float kCentred = 0.05F;
  engine::Rigidbody* body = rigidbody();
  if (straightLineAssist <= 0.0F || input().handbrake || std::fabs(input().steering) > kCentred) {
    return;
  }
  const engine::Vector3 up = transform().up();
  const float yawRate = engine::Vector3::Dot(body->angularVelocity(), up);
  body->AddTorque(up * (-yawRate * straightLineAssist), engine::ForceMode::kAcceleration);
}

void CarController::Steer(float dt, float speedKmh) {
  const float target = input().steering * steerConfig->SteerAngleAt(speedKmh);
  steerAngle_ = engine::MoveTowards(steerAngle_, target, steerConfig->steerSpeed * dt);
}

void CarController::UpdateRpm(float forwardSpeed) {
  float sum = 0.0F;
  float radius = 0.0F;
  int count = 0;
  for (const WheelState& state : states_) {
    const Wheel* wheel = state.wheel.Get();
    const engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    if (collider == nullptr || !state.driven) continue;
    sum += std::fabs(collider->rpm());
    radius += collider->radius;
    ++count;
  }
  const float wheelRpm = count > 0 ? sum / static_cast<float>(count) : 0.0F;
  const float ratio = gearboxConfig->Ratio(gear_) * gearboxConfig->finalDrive;
  rpm_ = std::max(wheelRpm * ratio, engineConfig->idleRpm);
  // Spinning wheels must not make the box shift up, so it shifts on the road speed.
  const float meanRadius = count > 0 ? radius / static_cast<float>(count) : 0.0F;
  const float roadWheelRpm =
      meanRadius > 0.0F ? std::fabs(forwardSpeed) / (2.0F * engine::kPi * meanRadius) * 60.0F
                        : 0.0F;
  roadRpm_ = std::max(roadWheelRpm * ratio, engineConfig->idleRpm);
}

float CarController::UpdateGearbox(float dt, float forwardSpeed, float throttle, float& brake) {
  if (shiftTimer_ > 0.0F) shiftTimer_ -= dt;
  float drive = 0.0F;
  if (gear_ > 0) {
    if (throttle >= 0.0F) {
      drive = throttle;
    } else if (forwardSpeed > kDirectionChangeSpeed) {
      brake = -throttle;
    } else {
      gear_ = -1;
      drive = -throttle;
    }
  } else {
    if (throttle <= 0.0F) {
      drive = -throttle;
    } else if (forwardSpeed < -kDirectionChangeSpeed) {
      brake = throttle;
    } else {
      gear_ = 1;
      drive = throttle;
    }
  }
  const GearboxConfig& box = *gearboxConfig;
  if (box.automatic && gear_ > 0 && shiftTimer_ <= 0.0F) {
    // Also shift up on the limiter when the next gear would not drop straight back.
    const bool limiter = rpm_ >= engineConfig->maxRpm && gear_ < box.gearCount() &&
                         roadRpm_ * box.Ratio(gear_ + 1) / box.Ratio(gear_) > box.shiftDownRpm;
    if ((roadRpm_ > box.shiftUpRpm || limiter) && gear_ < box.gearCount()) {
      ++gear_;
      shiftTimer_ = box.shiftTime;
    } else if (roadRpm_ < box.shiftDownRpm && gear_ > 1) {
      --gear_;
      shiftTimer_ = box.shiftTime;
    }
  }
  return drive;
}

void CarController::UpdateTraction(WheelState& state, const engine::WheelCollider& collider,
                                   float torque, float strength, float dt) {
  // Cut while the wheel slips past the tyre's grip peak (faster the further past), give back
  // steadily once it grips again: a slip controller rather than an on/off switch, so the
  // tyre works near its peak instead of pumping.
  constexpr float kCutRate = 4.0F;       // per second per peak-slip of excess
  constexpr float kRecoveryRate = 2.0F;  // per second
  constexpr float kMinimum = 0.1F;
  engine::WheelHit hit;
  if (strength <= 0.0F || torque == 0.0F || !collider.GetGroundHit(hit)) {
    state.traction = 1.0F;
    return;
  }
  const float slip = hit.forwardSlip * (torque > 0.0F ? 1.0F : -1.0F);
  const float limit = std::max(collider.forwardFriction.extremumSlip, 0.05F);
  if (slip > limit) {
    const float cut = kCutRate * strength * (slip - limit) / limit * dt;
    state.traction = std::max(state.traction - cut, kMinimum);
  } else {
    state.traction = std::min(state.traction + kRecoveryRate * dt, 1.0F);
  }
}

float CarController::LimitToGrip(const engine::WheelCollider& collider, float torque) const {
  engine::WheelHit hit;
  if (tractionControl <= 0.0F || torque == 0.0F || !collider.GetGroundHit(hit)) return torque;
  // The most torque the tyre can pass to the road at its grip peak under its current load.
  const engine::WheelFrictionCurve& curve = collider.forwardFriction;
  const float grip = hit.force * curve.extremumValue * curve.stiffness * collider.radius;
  const float magnitude = std::fabs(torque);
  const float limited = engine::Lerp(magnitude, std::min(magnitude, grip), tractionControl);
  return torque > 0.0F ? limited : -limited;
}

void CarController::ApplyWheelTorques(float dt, float drive, float brake, bool handbrake,
                                      float speedKmh) {
  const int driven = drivenWheelCount();
  float torque = 0.0F;
  if (drive > 0.0F && shiftTimer_ <= 0.0F && driven > 0 && speedKmh < engineConfig->maxSpeed) {
    const float ratio = gearboxConfig->Ratio(gear_) * gearboxConfig->finalDrive;
    torque = engineConfig->Torque(rpm_, input().boost) * drive * ratio /
             static_cast<float>(driven) * (gear_ < 0 ? -1.0F : 1.0F);
  }
  const bool coasting = drive <= 0.0F && brake <= 0.0F;
  const bool holding = coasting && currentSpeed() < kHoldSpeed;
  for (WheelState& state : states_) {
    const Wheel* wheel = state.wheel.Get();
    engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    if (collider == nullptr) continue;
    collider->steerAngle = steerAngle_ * wheel->SteerPercent;
    if (state.driven) UpdateTraction(state, *collider, torque, tractionControl, dt);
    float motor = state.driven ? LimitToGrip(*collider, torque * state.traction) : 0.0F;
    float brakeTorque = brake * wheel->MaxBrakeTorque;
    if (coasting && state.driven) brakeTorque = engineConfig->engineBraking;
    if (holding) brakeTorque = std::max(brakeTorque, wheel->MaxBrakeTorque * kHoldBrakeShare);
    if (handbrake && state.handbrake) {
      motor = 0.0F;
      brakeTorque = std::max(brakeTorque, handbrakeTorque);
    }
    collider->motorTorque = motor;
    collider->brakeTorque = std::max(brakeTorque, 0.0F);
  }
}

void CarController::ApplyAntiRoll() {
  engine::Rigidbody* body = rigidbody();
  const engine::Vector3 up = transform().up();
  for (std::size_t i = 0; i + 1 < wheels.size(); i += 2) {
    const Wheel* left = wheels[i].Get();
    const Wheel* right = wheels[i + 1].Get();
    if (left == nullptr || right == nullptr) continue;
    const float stiffness = (left->AntiRollBar + right->AntiRollBar) * 0.5F;
    if (stiffness <= 0.0F) continue;
    const engine::WheelCollider* leftCollider = left->collider();
    const engine::WheelCollider* rightCollider = right->collider();
    if (leftCollider == nullptr || rightCollider == nullptr) continue;
    // The more compressed side is pushed up and the other pulled down, resisting roll.
    const float force = (left->compression() - right->compression()) * stiffness;
    if (leftCollider->isGrounded())
      body->AddForceAtPosition(up * force, left->transform().position());
    if (rightCollider->isGrounded()) {
      body->AddForceAtPosition(up * -force, right->transform().position());
    }
  }
}

void CarController::Update() {
  engine::Transform* wheel = steeringWheel.Get();
  if (wheel == nullptr || steerConfig == nullptr || steerConfig->maxSteerAngle <= 0.0F) return;
  if (steeringWheelRestOf_.Get() != wheel) {
    steeringWheelRestOf_.Reset(wheel);
    steeringWheelRest_ = wheel->localRotation();
  }
  const float share = steerAngle_ / steerConfig->maxSteerAngle;
  // Seen from the driver, a right turn is clockwise: negative about the wheel's forward axis.
  wheel->SetLocalRotation(steeringWheelRest_ *
                          engine::Quaternion::Euler(0.0F, 0.0F, -share * steeringWheelMaxAngle));
}

engine::Vector3 CarController::trailerConnectorWorld() const {
  return transform().TransformPoint(trailerConnectorPosition);
}

void CarController::ConnectTrailer(Trailer& trailer) {
  if (CarController* previous = trailer.car(); previous != nullptr && previous != this) {
    previous->DisconnectTrailer();
  }
  DisconnectTrailer();
  trailer_.Reset(&trailer);
  trailer.car_.Reset(this);
}

void CarController::DisconnectTrailer() {
  if (Trailer* current = trailer_.Get()) current->car_.Reset();
  trailer_.Reset();
}

bool CarController::TryConnectTrailer(float radius) {
  const engine::Vector3 hitch = trailerConnectorWorld();
  Trailer* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (engine::Collider* collider :
       engine::Physics::OverlapSphere(hitch, radius, static_cast<int>(trailerConnectorMask))) {
    Trailer* candidate = collider->gameObject().GetComponentInParent<Trailer>();
    if (candidate == nullptr || &candidate->gameObject() == &gameObject()) continue;
    const float distance = engine::Vector3::Distance(candidate->connectorWorld(), hitch);
    if (distance <= radius && distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return false;
  ConnectTrailer(*best);
  return true;
}

void CarController::PullTrailer() {
  Trailer* trailer = trailer_.Get();
  engine::Rigidbody* body = rigidbody();
  engine::Rigidbody* towed = trailer != nullptr ? trailer->rigidbody() : nullptr;
  if (towed == nullptr || body == nullptr) return;
  const engine::Vector3 hitch = trailerConnectorWorld();
  const engine::Vector3 coupling = trailer->connectorWorld();
  const engine::Vector3 slip = body->GetPointVelocity(hitch) - towed->GetPointVelocity(coupling);
  // Mass felt at each hitch point: the body's mass reduced by how easily it turns about it.
  const auto inverseMass = [](const engine::Rigidbody& b, engine::Vector3 point) {
    const engine::Vector3 inertia = b.inertiaTensor();
    const float least = std::max(std::min({inertia.x, inertia.y, inertia.z}), 1e-3F);
    const float arm = (point - b.worldCenterOfMass()).sqrMagnitude();
    return 1.0F / b.mass + arm / least;
  };
  const float mass = 1.0F / (inverseMass(*body, hitch) + inverseMass(*towed, coupling));
  const float omega = 2.0F * engine::kPi * trailer->hitchFrequency;
  const float stiffness = mass * omega * omega;
  const float damping = 2.0F * trailer->hitchDampingRatio * omega * mass;
  const engine::Vector3 force = (hitch - coupling) * stiffness + slip * damping;
  towed->AddForceAtPosition(force, coupling);
  body->AddForceAtPosition(-force, hitch);
}

void CarController::ResetTrailer() {
  Trailer* trailer = trailer_.Get();
  engine::Rigidbody* towed = trailer != nullptr ? trailer->rigidbody() : nullptr;
  if (towed == nullptr) return;
  trailer->transform().SetRotation(transform().rotation());
  const engine::Vector3 offset = trailerConnectorWorld() - trailer->connectorWorld();
  trailer->transform().SetPosition(trailer->transform().position() + offset);
  towed->SetVelocity(engine::Vector3::Zero());
  towed->SetAngularVelocity(engine::Vector3::Zero());
}

void CarController::Reset() {
  VehicleController::Reset();
  gear_ = 1;
  steerAngle_ = 0.0F;
  shiftTimer_ = 0.0F;
  for (const WheelState& state : states_) {
    const Wheel* wheel = state.wheel.Get();
    engine::WheelCollider* collider = wheel != nullptr ? wheel->collider() : nullptr;
    if (collider == nullptr) continue;
    collider->motorTorque = 0.0F;
    collider->brakeTorque = 0.0F;
    collider->steerAngle = 0.0F;
  }
  ResetTrailer();
}

void CarController::CopySettingsFrom(const CarController& other) {
  vehicleName = other.vehicleName;
  wheels = other.wheels;
  centerOfMass = other.centerOfMass;
  baseViews = other.baseViews;
  firstPersonCameraPosition = other.firstPersonCameraPosition;
  trailerConnectorMask = other.trailerConnectorMask;
  trailerConnectorPosition = other.trailerConnectorPosition;
  steeringWheelMaxAngle = other.steeringWheelMaxAngle;
  steeringWheel = other.steeringWheel;
  engineConfig = other.engineConfig;
  steerConfig = other.steerConfig;
  gearboxConfig = other.gearboxConfig;
  engineDamage = other.engineDamage;
}

}  // namespace kit
