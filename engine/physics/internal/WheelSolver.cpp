#include "engine/physics/internal/WheelSolver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

// Speeds below this count as standing: slips are measured against at least this much (m/s),
// and below it the tyre holds like static friction instead of sliding.
constexpr float kMinSlipSpeed = 1.0F;
constexpr float kStaticSpeed = 0.3F;

struct Grip {
  float x = 0.0F;  // along forwardDir, multiple of the load
  float y = 0.0F;  // along sidewaysDir
};

// Both slips together: each is scaled by its curve's extremum so the pair acts as one slip;
// its size picks the grip and its direction shares it out. Pure slips give the plain curves,
// and a locked or spinning wheel loses most of its side grip.
Grip Combined(const WheelFrictionCurve& fc, const WheelFrictionCurve& sc, float sx, float sy) {
  const float ex = std::max(fc.extremumSlip, 1e-3F);
  const float ey = std::max(sc.extremumSlip, 1e-3F);
  const float nx = sx / ex;
  const float ny = sy / ey;
  const float n = std::sqrt(nx * nx + ny * ny);
  if (n < 1e-6F) return {};
  return {nx / n * fc.stiffness * fc.Evaluate(n * ex),
          -ny / n * sc.stiffness * sc.Evaluate(n * ey)};
}

float Peak(const WheelFrictionCurve& c) {
  return c.stiffness * std::max(c.extremumValue, c.asymptoteValue);
}

Vector3 PointVelocity(const btRigidBody& body, Vector3 point) {
  return FromBt(body.getVelocityInLocalPoint(ToBt(point) - body.getCenterOfMassPosition()));
}

bool Finite(float v) {
  return std::isfinite(v);
}

bool FiniteCurve(const WheelFrictionCurve& c) {
  return Finite(c.extremumSlip) && Finite(c.extremumValue) && Finite(c.asymptoteSlip) &&
         Finite(c.asymptoteValue) && Finite(c.stiffness) && c.extremumSlip >= 0.0F &&
         c.asymptoteSlip >= 0.0F && c.extremumValue >= 0.0F && c.asymptoteValue >= 0.0F &&
         c.stiffness >= 0.0F;
}

struct Contact {
  WheelCollider* wheel = nullptr;
  bool grounded = false;
  RaycastHit hit;
  Vector3 up;
  Vector3 relativeVelocity;  // body minus ground at the contact, m/s
  float load = 0.0F;         // N
};

}  // namespace

void WheelSolver::Validate(WheelCollider& w) {
  auto& v = w.valid_;
  const std::string& name = w.gameObject().name;
  const auto check = [&name](auto& field, auto& valid, bool ok, const char* rule) {
    if (ok) {
      valid = field;
      return;
    }
    Log::Error(fmt::format("WheelCollider '{}': {}; the last valid value is kept", name, rule));
    field = valid;
  };
  check(w.radius, v.radius, Finite(w.radius) && w.radius > 0.0F,
        "radius must be positive and finite");
  check(w.mass, v.mass, Finite(w.mass) && w.mass > 0.0F, "mass must be positive and finite");
  check(w.wheelDampingRate, v.wheelDampingRate,
        Finite(w.wheelDampingRate) && w.wheelDampingRate >= 0.0F,
        "wheelDampingRate must be finite and not negative");
  check(w.center, v.center, IsFinite(w.center), "center must be finite");
  check(w.suspensionDistance, v.suspensionDistance,
        Finite(w.suspensionDistance) && w.suspensionDistance >= 0.0F,
        "suspensionDistance must be finite and not negative");
  check(w.forceAppPointDistance, v.forceAppPointDistance, Finite(w.forceAppPointDistance),
        "forceAppPointDistance must be finite");
  const JointSpring& s = w.suspensionSpring;
  check(w.suspensionSpring, v.suspensionSpring,
        Finite(s.spring) && s.spring >= 0.0F && Finite(s.damper) && s.damper >= 0.0F &&
            Finite(s.targetPosition) && s.targetPosition >= 0.0F && s.targetPosition <= 1.0F,
        "suspensionSpring needs spring and damper >= 0 and targetPosition in 0..1");
  check(w.forwardFriction, v.forwardFriction, FiniteCurve(w.forwardFriction),
        "forwardFriction values must be finite and not negative");
  check(w.sidewaysFriction, v.sidewaysFriction, FiniteCurve(w.sidewaysFriction),
        "sidewaysFriction values must be finite and not negative");
  check(w.motorTorque, v.motorTorque, Finite(w.motorTorque), "motorTorque must be finite");
  check(w.brakeTorque, v.brakeTorque, Finite(w.brakeTorque) && w.brakeTorque >= 0.0F,
        "brakeTorque must be finite and not negative");
  check(w.steerAngle, v.steerAngle, Finite(w.steerAngle), "steerAngle must be finite");
}

void WheelSolver::Step(PhysicsWorld& world, physics_detail::BodyState& state, float dt) {
  btRigidBody& body = *state.body;
  Rigidbody& rb = *state.rigidbody;
  bool driving = false;
  for (WheelCollider* w : state.wheels) {
    Validate(*w);
    driving = driving || w->motorTorque != 0.0F;
  }
  if (state.isKinematic) return;
  if (!body.isActive()) {
    // A parked car stays asleep until something drives it.
    if (!driving) return;
    body.activate(true);
  }
  const int mask = static_cast<int>(world.CollisionMask(state.object.layer));

  std::vector<Contact> contacts;
  contacts.reserve(state.wheels.size());
  float totalLoad = 0.0F;
  for (WheelCollider* w : state.wheels) {
    Contact c;
    c.wheel = w;
    const Transform& t = w->transform();
    c.up = t.up();
    const Vector3 attach = t.TransformPoint(w->center);
    const float reach = w->suspensionDistance + w->radius;
    c.grounded = world.CastRay(attach, -c.up, reach, mask, c.hit, &rb, false);
    w->suspensionLength_ = w->suspensionDistance;
    if (c.grounded) {
      const float toCenter = c.hit.distance - w->radius;
      w->suspensionLength_ = Clamp(toCenter, 0.0F, w->suspensionDistance);
      // Past full compression the spring keeps stiffening rather than letting the body sink.
      const float compression = w->suspensionDistance - toCenter;
      Vector3 groundVelocity;
      if (c.hit.rigidbody != nullptr)
        groundVelocity = c.hit.rigidbody->GetPointVelocity(c.hit.point);
      c.relativeVelocity = PointVelocity(body, c.hit.point) - groundVelocity;
      const float compressionSpeed = Vector3::Dot(c.relativeVelocity, -c.up);
      const JointSpring& s = w->suspensionSpring;
      const float force = s.spring * (compression - s.targetPosition * w->suspensionDistance) +
                          s.damper * compressionSpeed;
      c.load = std::max(0.0F, force);
    }
    totalLoad += c.load;
    contacts.push_back(c);
  }

  const float count = static_cast<float>(contacts.size());
  for (Contact& c : contacts) {
    WheelCollider& w = *c.wheel;
    w.sprungMass_ = totalLoad > 0.0F ? state.mass * c.load / totalLoad : state.mass / count;
    const float r = w.radius;
    const float inertia = 0.5F * w.mass * r * r;
    float omega = w.angularVelocity_;
    const float drive = w.motorTorque - w.wheelDampingRate * omega;
    w.grounded_ = c.grounded;
    if (!c.grounded) {
      omega += dt * drive / inertia;
      const float brakeStep = dt * w.brakeTorque / inertia;
      omega = std::fabs(omega) <= brakeStep ? 0.0F : omega - std::copysign(brakeStep, omega);
      w.angularVelocity_ = omega;
      w.spinAngle_ = Repeat(w.spinAngle_ + omega * dt * kRad2Deg, 360.0F);
      w.hit_ = WheelHit{};
      continue;
    }

    const Vector3 n = c.hit.normal;
    const Vector3 steered = Quaternion::AngleAxis(w.steerAngle, c.up) * w.transform().forward();
    Vector3 fwd = Vector3::ProjectOnPlane(steered, n).normalized();
    if (fwd.sqrMagnitude() == 0.0F) fwd = Vector3::Cross(w.transform().right(), n).normalized();
    const Vector3 side = Vector3::Cross(n, fwd);
    const float vf = Vector3::Dot(c.relativeVelocity, fwd);
    const float vs = Vector3::Dot(c.relativeVelocity, side);
    const float planarSpeed = std::sqrt(vf * vf + vs * vs);
    const float df = std::max(std::fabs(vf), kMinSlipSpeed);
    const float sy = vs / std::max(planarSpeed, kMinSlipSpeed);

    // Wheel spin, implicit in the tyre's grip: the grip's slope against slip acts as extra
    // inertia, so a light wheel on a heavy load settles instead of ringing at 0.02 s steps.
    const auto forward = [&](float sx) {
      return Combined(w.forwardFriction, w.sidewaysFriction, sx, sy).x * c.load;
    };
    const float sx0 = (omega * r - vf) / df;
    const float f0 = forward(sx0);
    constexpr float kH = 1e-3F;
    const float slope = std::max(0.0F, (forward(sx0 + kH) - forward(sx0 - kH)) / (2.0F * kH));
    const float effectiveInertia = inertia + dt * r * r * slope / df;
    float next = omega + dt * (drive - r * f0) / effectiveInertia;
    bool locked = false;
    if (w.brakeTorque > 0.0F) {
      // The brake slows the spin to a stop, never past it.
      const float brakeStep = dt * w.brakeTorque / effectiveInertia;
      if (std::fabs(next) <= brakeStep) {
        next = 0.0F;
        locked = true;
      } else {
        next -= std::copysign(brakeStep, next);
      }
    }
    const float sx = (next * r - vf) / df;
    const Grip grip = Combined(w.forwardFriction, w.sidewaysFriction, sx, sy);
    float fx = grip.x * c.load;
    float fy = grip.y * c.load;

    // Grip never does more than stop the patch's slide within the step; at walking pace it
    // holds the car like static friction (so a braked car stays put).
    const float share = w.sprungMass_;
    const float holdX = Peak(w.forwardFriction) * c.load;
    const float holdY = Peak(w.sidewaysFriction) * c.load;
    const float stopY = -share * vs / dt;
    fy = planarSpeed < kStaticSpeed ? Clamp(stopY, -holdY, holdY)
                                    : Clamp(fy, -std::fabs(stopY), std::fabs(stopY));
    if (locked) {
      const float stopX = -share * vf / dt;
      fx = std::fabs(vf) < kStaticSpeed ? Clamp(stopX, -holdX, holdX)
                                        : Clamp(fx, -std::fabs(stopX), std::fabs(stopX));
    }
    // One friction circle for both directions.
    if (holdX > 0.0F && holdY > 0.0F) {
      const float used = std::hypot(fx / holdX, fy / holdY);
      if (used > 1.0F) {
        fx /= used;
        fy /= used;
      }
    }

    w.angularVelocity_ = next;
    w.spinAngle_ = Repeat(w.spinAngle_ + next * dt * kRad2Deg, 360.0F);
    WheelHit& hit = w.hit_;
    hit.point = c.hit.point;
    hit.normal = n;
    hit.forwardDir = fwd;
    hit.sidewaysDir = side;
    hit.force = c.load;
    hit.forwardSlip = sx;
    hit.sidewaysSlip = sy;
    hit.collider = c.hit.collider;

    // The spring pushes along its strut, not the ground normal: along the normal a leaning
    // two-wheeler would get a tipping torque from its own suspension.
    const Vector3 force = c.up * c.load + fwd * fx + side * fy;
    const Vector3 at = c.hit.point + c.up * w.forceAppPointDistance;
    body.applyForce(ToBt(force), ToBt(at) - body.getCenterOfMassPosition());
    if (c.hit.rigidbody != nullptr && !c.hit.rigidbody->isKinematic) {
      c.hit.rigidbody->AddForceAtPosition(-force, at);
    }
  }
}

}  // namespace engine
