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

// A configuration handed to the car is checked once, when it first meets it; the copy of the
// pointer kept in `checked` also keeps a freed one's address from passing for it.
template <class T>
void CheckConfig(const std::shared_ptr<T>& config, std::shared_ptr<T>& checked,
                 const std::string& car) {
  if (!config || config == checked) return;
  config->Validate(car);
  checked = config;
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
  CheckConfigs();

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

  // Wheelbase for the stability assist: first axle to last, along the car.
  if (wheels.size() >= 4 && wheels.front() && wheels.back()) {
    const float front = transform().InverseTransformPoint(wheels.front()->transform().position()).z;
    const float rear = transform().InverseTransformPoint(wheels.back()->transform().position()).z;
    if (std::fabs(front - rear) > 0.1F) wheelbase_ = std::fabs(front - rear);
  }

  engine::Rigidbody* body = rigidbody();
  if (body != nullptr && centerOfMass) {
    body->SetCenterOfMass(body->transform().InverseTransformPoint(centerOfMass->position()));
  }
  gear_ = gear_ < 0 ? -1 : engine::Clamp(gear_, 1, std::max(gearboxConfig->gearCount(), 1));
  initialized_ = true;
}

void CarController::CheckConfigs() {
  if (engineConfig == checkedEngine_ && gearboxConfig == checkedGearbox_ &&
      steerConfig == checkedSteer_) {
    return;
  }
  const std::string& label = vehicleName.empty() ? gameObject().name : vehicleName;
  CheckConfig(engineConfig, checkedEngine_, label);
  CheckConfig(gearboxConfig, checkedGearbox_, label);
  CheckConfig(steerConfig, checkedSteer_, label);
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
  CheckConfigs();
  PullInput();
  const engine::Rigidbody* body = rigidbody();
  if (body == nullptr) return;
  const float dt = engine::Time::fixedDeltaTime();
  const engine::Vector3 velocity = body->velocity();
  const float forwardSpeed = engine::Vector3::Dot(velocity, transform().forward());
  const float planarSpeed = engine::Vector3::ProjectOnPlane(velocity, transform().up()).magnitude();
  const float speedKmh = std::fabs(forwardSpeed) * kKmhPerUnit;
  Steer(dt, speedKmh);
  UpdateRpm(forwardSpeed);
  float brake = 0.0F;
  const float drive = UpdateGearbox(dt, forwardSpeed, planarSpeed, input().throttle, brake);
  ApplyWheelTorques(dt, drive, brake, input().handbrake, speedKmh);
  ApplyAntiRoll();
  AssistStability(dt, forwardSpeed);
  PullTrailer();
}

void CarController::AssistStability(float dt, float forwardSpeed) {
  engine::Rigidbody* body = rigidbody();
  if (input().handbrake) {
    stabilityShare_ = 0.0F;
    return;
  }
  stabilityShare_ = stabilityReturnTime > 0.0F
                        ? std::min(1.0F, stabilityShare_ + dt / stabilityReturnTime)
                        : 1.0F;
  if (stabilityAssist <= 0.0F) return;
  const engine::Vector3 up = transform().up();
  const float yawRate = engine::Vector3::Dot(body->angularVelocity(), up);
  // The yaw rate the front wheels ask for (a single-track model), no more than the tyres
  // can hold at this speed.
  constexpr float kMostLateral = 9.81F;  // m/s², about 1 g
  const float steer = steerAngle_ * engine::kDeg2Rad;
  const float asked = forwardSpeed * std::tan(steer) / wheelbase_;
  const float most = kMostLateral / std::max(std::fabs(forwardSpeed), 1.0F);
  const float wanted = engine::Clamp(asked, -most, most);
  const float excess = yawRate - wanted;
  // Turning less than asked (understeer) is the tyres' business; only over-rotation is damped.
  if (excess * yawRate <= 0.0F) return;
  body->AddTorque(up * (-excess * stabilityAssist * stabilityShare_),
                  engine::ForceMode::kAcceleration);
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

float CarController::UpdateGearbox(float dt, float forwardSpeed, float planarSpeed, float throttle,
                                   float& brake) {
  if (shiftTimer_ > 0.0F) shiftTimer_ -= dt;
  float drive = 0.0F;
  // The direction changes only once the car has (nearly) stopped or already rolls that way:
  // a car sliding sideways has little forward speed but must still brake.
  const bool moving = planarSpeed > kDirectionChangeSpeed;
  if (gear_ > 0) {
    if (throttle >= 0.0F) {
      drive = throttle;
    } else if (moving && forwardSpeed > -kDirectionChangeSpeed) {
      brake = -throttle;
    } else {
      gear_ = -1;
      drive = -throttle;
    }
  } else {
    if (throttle <= 0.0F) {
      drive = -throttle;
    } else if (moving && forwardSpeed < kDirectionChangeSpeed) {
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

namespace {

// Share of a tyre's forward grip left over by the grip its sideways slip uses, on the same
// combined slip the wheel collider works with (one friction circle).
float ForwardShare(const engine::WheelCollider& collider, const engine::WheelHit& hit) {
  const float peakSlip = std::max(collider.sidewaysFriction.extremumSlip, 1e-3F);
  const float used = std::min(std::fabs(hit.sidewaysSlip) / peakSlip, 1.0F);
  return std::sqrt(1.0F - used * used);
}

float PeakForward(const engine::WheelCollider& collider) {
  const engine::WheelFrictionCurve& curve = collider.forwardFriction;
  return curve.stiffness * std::max(curve.extremumValue, curve.asymptoteValue);
}

}  // namespace

void CarController::UpdateTraction(WheelState& state, const engine::WheelCollider& collider,
                                   float torque, float strength, float dt) {
  // Cut while the wheel slips past the grip peak left by its sideways slip (faster the
  // further past), give back steadily once it grips again: a slip controller rather than an
  // on/off switch, so the tyre works near its peak instead of pumping.
  constexpr float kCutRate = 4.0F;       // per second per peak-slip of excess
  constexpr float kRecoveryRate = 2.0F;  // per second
  constexpr float kMinimum = 0.1F;
  engine::WheelHit hit;
  if (strength <= 0.0F || torque == 0.0F || !collider.GetGroundHit(hit)) {
    state.traction = 1.0F;
    return;
  }
  const float slip = hit.forwardSlip * (torque > 0.0F ? 1.0F : -1.0F);
  const float peak = std::max(collider.forwardFriction.extremumSlip, 0.05F);
  const float limit = std::max(peak * ForwardShare(collider, hit), 0.02F);
  if (slip > limit) {
    const float cut = kCutRate * strength * (slip - limit) / peak * dt;
    state.traction = std::max(state.traction - cut, kMinimum);
  } else {
    state.traction = std::min(state.traction + kRecoveryRate * dt, 1.0F);
  }
}

float CarController::LimitToGrip(const engine::WheelCollider& collider, float torque) const {
  engine::WheelHit hit;
  if (tractionControl <= 0.0F || torque == 0.0F || !collider.GetGroundHit(hit)) return torque;
  // The most torque the tyre can pass to the road at its grip peak under its current load,
  // less what cornering already takes: full throttle in a turn must not spin the rear out.
  const float grip =
      hit.force * PeakForward(collider) * ForwardShare(collider, hit) * collider.radius;
  const float magnitude = std::fabs(torque);
  const float limited = engine::Lerp(magnitude, std::min(magnitude, grip), tractionControl);
  return torque > 0.0F ? limited : -limited;
}

float CarController::LimitBrake(const engine::WheelCollider& collider, float torque) const {
  // Slip readings mean little at walking pace; there the brake may hold the wheel.
  constexpr float kMinSpeed = 2.0F;  // m/s
  // Share of the tyre's peak grip asked for: the wheel then settles just below its peak slip
  // within a step (the slope there keeps it stable) instead of tipping over into a lock.
  constexpr float kPeakShare = 0.97F;
  constexpr float kRelease = 0.3F;
  constexpr float kGravity = 9.81F;
  engine::WheelHit hit;
  if (antiLock <= 0.0F || torque <= 0.0F || !collider.GetGroundHit(hit)) return torque;
  const engine::Rigidbody* body = rigidbody();
  const float rolling = engine::Vector3::Dot(body->GetPointVelocity(hit.point), hit.forwardDir);
  if (std::fabs(rolling) < kMinSpeed) return torque;
  // What the tyre passes under this load, less what cornering already takes from it.
  const float share = ForwardShare(collider, hit);
  const float mu = PeakForward(collider) * share * kPeakShare;
  // The wheel slows with the car (at about mu g), so part of the brake torque goes into
  // slowing its own spin rather than into the road.
  const float inertia = 0.5F * collider.mass * collider.radius * collider.radius;
  float grip = hit.force * mu * collider.radius + inertia * mu * kGravity / collider.radius;
  // A wheel that slipped past its peak all the same is let go until it turns again.
  const float slip = -hit.forwardSlip * (rolling >= 0.0F ? 1.0F : -1.0F);
  if (slip > collider.forwardFriction.extremumSlip * share) grip *= kRelease;
  return engine::Lerp(torque, std::min(torque, grip), antiLock);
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
    float brakeTorque = LimitBrake(*collider, brake * wheel->MaxBrakeTorque);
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
  stabilityShare_ = 1.0F;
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
