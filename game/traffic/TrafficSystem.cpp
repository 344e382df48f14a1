#include "game/traffic/TrafficSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/car/Customs.h"
#include "game/gameplay/MavrenTraffic.h"
#include "game/gameplay/TargetManager.h"
#include "game/navigation/GPS.h"
#include "game/traffic/TrafficCar.h"
#include "kit/CarController.h"
#include "kit/DamageController.h"
#include "kit/SteerConfig.h"

namespace game {

namespace {

using engine::Vector3;

constexpr float kReached = 5.0F;          // m from a node that counts as there
constexpr float kAskDistance = 18.0F;     // m before a junction a car asks to cross
constexpr float kStopShort = 2.5F;        // m before the junction's first node a waiting car stops
constexpr float kCarLength = 5.0F;        // m between two cars' centres when touching
constexpr float kFollowGap = 3.0F;        // m kept to the car in front at a standstill
constexpr float kFollowReach = 35.0F;     // m ahead a car looks for others
constexpr float kLaneHalf = 2.2F;         // m either side of a car's line that is "in its way"
constexpr float kClearOfJunction = 6.0F;  // m past the junction's far node a hold lasts
constexpr float kFreeRadius = 14.0F;      // m kept clear round a place a car is put down
constexpr float kStill = 0.5F;            // m/s under which a car stands
constexpr float kOffLane = 6.0F;          // m from its lane that is off the road
constexpr float kSightCone = 65.0F;       // degrees either side of the camera's view counted seen
constexpr float kSightFar = 260.0F;       // m beyond which a car is too small to see appear
constexpr float kHonkAfter = 1.0F;        // s held up by the player before the horn
constexpr float kHonkEvery = 4.0F;        // s between two honks
constexpr int kPlaceTries = 48;

Vector3 Flat(Vector3 v) {
  return Vector3{v.x, 0.0F, v.z};
}

// The point `reach` metres on from the point of segment a→b nearest `p`, carried on to b→c when
// the segment ends first.
Vector3 AimPoint(Vector3 p, Vector3 a, Vector3 b, Vector3 c, float reach) {
  const Vector3 ab = Flat(b - a);
  const float length = ab.magnitude();
  if (length < 1e-3F) return b;
  const Vector3 along = ab / length;
  const float t = engine::Clamp(Vector3::Dot(Flat(p - a), along), 0.0F, length);
  const float on = t + reach;
  if (on <= length) return a + along * on;
  const Vector3 bc = Flat(c - b);
  const float next = bc.magnitude();
  if (next < 1e-3F) return b;
  return b + bc / next * std::min(on - length, next);
}

// Distance from `p` to the segment a→b, on the ground.
float FromSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = Flat(b - a);
  const float length2 = ab.sqrMagnitude();
  const Vector3 ap = Flat(p - a);
  if (length2 < 1e-6F) return ap.magnitude();
  const float t = engine::Clamp(Vector3::Dot(ap, ab) / length2, 0.0F, 1.0F);
  return (ap - ab * t).magnitude();
}

// The turn, in degrees, between arriving along a→b and leaving along b→c.
float TurnAt(Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 in = Flat(b - a);
  const Vector3 out = Flat(c - b);
  if (in.sqrMagnitude() < 1e-6F || out.sqrMagnitude() < 1e-6F) return 0.0F;
  return std::fabs(Vector3::SignedAngle(in, out, Vector3::Up()));
}

void SetLayer(engine::Transform& t, int layer) {
  // The body sensor keeps the layer no ray looks at.
  if (t.gameObject().layer() == 0) t.gameObject().layer() = layer;
  for (engine::Transform* child : t.children())
    SetLayer(*child, layer);
}

}  // namespace

std::vector<TrafficCar*> TrafficSystem::cars() const {
  std::vector<TrafficCar*> live;
  for (const engine::Ref<TrafficCar>& car : cars_) {
    if (TrafficCar* c = car.Get()) live.push_back(c);
  }
  return live;
}

int TrafficSystem::PoolSize() const {
  const int wanted =
      engine::Prefs::HasKey(densityKey) ? engine::Prefs::GetInt(densityKey) : density;
  float share = 1.0F;
  if (!qualityScale.empty()) {
    const int level =
        std::clamp(engine::Platform::qualityLevel(), 0, static_cast<int>(qualityScale.size()) - 1);
    share = qualityScale[static_cast<std::size_t>(level)];
  }
  return std::max(0,
                  static_cast<int>(std::lround(static_cast<float>(std::max(wanted, 0)) * share)));
}

Vector3 TrafficSystem::Node(int index) const {
  return traffic->GetCurrent(index);
}

void TrafficSystem::Start() {
  if (!traffic || bodies.empty()) return;
  junctions_.assign(
      static_cast<std::size_t>(std::max(
          0, junctionOf.empty() ? 0 : *std::max_element(junctionOf.begin(), junctionOf.end()) + 1)),
      Junction{});
  const int count = PoolSize();
  engine::GameObject& pool = engine::GameObject::Create("TrafficPool");
  for (int i = 0; i < count; ++i) {
    const engine::Prefab& body =
        bodies[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(bodies.size())))];
    engine::GameObject& object = engine::Instantiate(body, &pool.transform());
    object.name = "Traffic" + std::to_string(i);
    if (auto* customs = object.GetComponent<Customs>()) {
      // Never the player's saved look of the same model, and the catalog's first tiers.
      customs->SetId("0");
      customs->items.mechanics = {};
      if (!paints.empty()) {
        customs->items.colors.paint = paints[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(paints.size())))];
      }
    }
    if (auto* controller = object.GetComponent<kit::VehicleController>())
      controller->playerControlled = false;
    SetLayer(object.transform(), carLayer);
    auto& car = object.AddComponent<TrafficCar>();
    object.SetActive(false);
    cars_.emplace_back(car);
  }
}

bool TrafficSystem::SpotFree(Vector3 at, const TrafficCar* except) const {
  const float free2 = kFreeRadius * kFreeRadius;
  for (const Body& body : bodies_) {
    if (body.car != except && Flat(body.position - at).sqrMagnitude() < free2) return false;
  }
  return true;
}

bool TrafficSystem::OutOfSight(Vector3 at) const {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return true;
  const Vector3 eye = camera->transform().position();
  const Vector3 to = Flat(at - eye);
  if (to.magnitude() > kSightFar) return true;
  const Vector3 look = Flat(camera->transform().forward());
  if (look.sqrMagnitude() < 1e-6F || to.sqrMagnitude() < 1e-6F) return false;
  return Vector3::Angle(look, to) > kSightCone;
}

bool TrafficSystem::Place(TrafficCar& car, float minimum) {
  if (spawnNodes.empty()) return false;
  for (int attempt = 0; attempt < kPlaceTries; ++attempt) {
    const int node = spawnNodes[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(spawnNodes.size())))];
    const Vector3 at = Node(node);
    const float d = havePlayer_ ? Flat(at - player_).magnitude() : minimum;
    if (d < minimum || d > spawnMax || !SpotFree(at, &car) || !OutOfSight(at)) continue;
    const std::vector<Ponto>& nodes = traffic->points();
    const Ponto& here = nodes[static_cast<std::size_t>(node)];
    if (here.Destinos.empty()) continue;
    const int next = static_cast<int>(here.Destinos.front() - nodes.data());
    Release(car);
    car.from = node;
    car.to = next;
    car.after = PickNext(next, node);
    const Vector3 along = Flat(Node(next) - at);
    const float heading = std::atan2(along.x, along.z) * engine::kRad2Deg;
    engine::GameObject& object = car.gameObject();
    if (!object.activeSelf()) object.SetActive(true);
    if (auto* controller = object.GetComponent<kit::VehicleController>()) controller->Reset();
    object.transform().SetPositionAndRotation(at + Vector3{0.0F, 0.3F, 0.0F},
                                              engine::Quaternion::Euler(0.0F, heading, 0.0F));
    if (engine::Rigidbody* body = object.GetComponent<engine::Rigidbody>()) {
      body->SetVelocity(Vector3::Zero());
      body->SetAngularVelocity(Vector3::Zero());
    }
    car.stillTime = 0.0F;
    car.offRoadTime = 0.0F;
    car.blockedTime = 0.0F;
    car.metPlayer = false;
    car.placed = true;
    bodies_.push_back(Body{at, along.normalized(), &car, false});
    return true;
  }
  return false;
}

void TrafficSystem::Park(TrafficCar& car) {
  Release(car);
  car.placed = false;
  car.gameObject().SetActive(false);
}

int TrafficSystem::PickNext(int current, int last) const {
  const std::vector<Ponto>& nodes = traffic->points();
  const Ponto& here = nodes.at(static_cast<std::size_t>(current));
  if (here.Destinos.empty()) return -1;
  // GetNext's index counts the ways on it offers: not back, never node 122.
  const int pick = traffic->GetNext(current, last);
  int seen = 0;
  for (const Ponto* next : here.Destinos) {
    const int index = static_cast<int>(next - nodes.data());
    if (index == last || index == MavrenTraffic::kSkippedNode) continue;
    if (seen++ == pick) return index;
  }
  return static_cast<int>(here.Destinos.front() - nodes.data());
}

void TrafficSystem::Advance(TrafficCar& car) {
  car.from = car.to;
  car.to = car.after;
  car.after = car.to >= 0 ? PickNext(car.to, car.from) : -1;
}

bool TrafficSystem::TryHold(TrafficCar& car, int junction) {
  if (car.heldJunction == junction) {
    Junction& j = junctions_[static_cast<std::size_t>(junction)];
    if (j.holder == &car) return true;
    car.heldJunction = -1;  // lapsed and taken by another
  }
  Junction& j = junctions_[static_cast<std::size_t>(junction)];
  if (j.holder != nullptr && j.heldFor < junctionTimeout) return false;
  j.holder = &car;
  j.heldFor = 0.0F;
  car.heldJunction = junction;
  return true;
}

void TrafficSystem::Release(TrafficCar& car) {
  if (car.heldJunction < 0) return;
  Junction& j = junctions_[static_cast<std::size_t>(car.heldJunction)];
  if (j.holder == &car) j.holder = nullptr;
  car.heldJunction = -1;
}

void TrafficSystem::Gather() {
  bodies_.clear();
  havePlayer_ = false;
  if (TargetManager* manager = TargetManager::instance()) {
    if (const kit::VehicleController* player = manager->target.Get()) {
      player_ = player->transform().position();
      havePlayer_ = true;
      bodies_.push_back(Body{player_, Flat(player->transform().forward()), nullptr, true});
    }
  }
  for (const engine::Ref<engine::Transform>& other : others) {
    if (const engine::Transform* t = other.Get())
      bodies_.push_back(Body{t->position(), Flat(t->forward()), nullptr, false});
  }
  for (const engine::Ref<TrafficCar>& ref : cars_) {
    const TrafficCar* car = ref.Get();
    if (car == nullptr || !car->placed) continue;
    bodies_.push_back(
        Body{car->transform().position(), Flat(car->transform().forward()), car, false});
  }
}

void TrafficSystem::Update() {
  if (!traffic || cars_.empty()) return;
  const float dt = engine::Time::deltaTime();
  for (Junction& j : junctions_) {
    if (j.holder != nullptr) j.heldFor += dt;
  }
  Gather();
  const float first = firstPlacing_ ? firstSpawnMin : spawnMin;
  for (const engine::Ref<TrafficCar>& ref : cars_) {
    TrafficCar* car = ref.Get();
    if (car == nullptr) continue;
    if (!car->placed) {
      Place(*car, first);
      continue;
    }
    const Vector3 at = car->transform().position();
    const bool farBehind = havePlayer_ && Flat(at - player_).magnitude() > recycleDistance;
    const bool stuck = car->stillTime > stuckTime || car->offRoadTime > offRoadTime;
    if (farBehind || stuck) {
      if (stuck) ++resets_;
      if (!Place(*car, spawnMin)) Park(*car);
      continue;
    }
    Drive(*car, dt);
  }
  firstPlacing_ = false;
}

void TrafficSystem::Drive(TrafficCar& car, float dt) {
  kit::CarController* driven = car.car();
  if (driven == nullptr || car.to < 0) return;
  if (!car.quiet) {
    // A knock between two civilian cars is no crash of the player's.
    if (auto* damage = car.GetComponent<kit::DamageController>()) damage->collisionCallback = {};
    car.quiet = true;
  }
  const engine::Transform& t = car.transform();
  const Vector3 at = t.position();
  const Vector3 forward = Flat(t.forward()).normalized();
  const Vector3 right = Vector3::Cross(Vector3::Up(), forward);

  // Along the lanes: a node reached, or passed, is left behind.
  for (int step = 0; step < 3 && car.to >= 0; ++step) {
    const Vector3 target = Node(car.to);
    const Vector3 segment = Flat(target - Node(car.from));
    const bool passed = Vector3::Dot(Flat(at - target), segment) > 0.0F;
    if (Flat(target - at).magnitude() > kReached && !passed) break;
    if (car.after < 0) break;
    Advance(car);
  }
  if (car.to < 0 || car.after < 0) return;
  // A junction is let go once the car's tail is out of it, past the first node beyond.
  if (car.heldJunction >= 0 && junctionOf[static_cast<std::size_t>(car.from)] != car.heldJunction &&
      Flat(at - Node(car.from)).magnitude() > kClearOfJunction)
    Release(car);
  const Vector3 a = Node(car.from);
  const Vector3 b = Node(car.to);
  const Vector3 c = Node(car.after);
  const engine::Rigidbody* body = driven->rigidbody();
  const float speed = body != nullptr ? Vector3::Dot(body->velocity(), forward) : 0.0F;

  // How fast: the road, the turn, the junction, the car in front.
  float wanted = cruiseSpeed;
  const float toB = Flat(b - at).magnitude();
  const bool turning = Vector3::Angle(forward, Flat(b - a)) > 25.0F;
  if (turning || (TurnAt(a, b, c) > 30.0F && toB < 25.0F)) wanted = std::min(wanted, turnSpeed);
  bool playerInWay = false;
  float nearestAhead = kFollowReach;
  for (const Body& other : bodies_) {
    if (other.car == &car) continue;
    const Vector3 rel = Flat(other.position - at);
    if (rel.sqrMagnitude() > kFollowReach * kFollowReach) continue;
    const float ahead = Vector3::Dot(rel, forward);
    if (ahead <= 0.0F) continue;
    // In the way: on the line ahead, or on the lane the car is turning into.
    const bool inLine = std::fabs(Vector3::Dot(rel, right)) <= kLaneHalf;
    if (!inLine && FromSegment(other.position, at, b) > kLaneHalf &&
        FromSegment(other.position, b, c) > kLaneHalf)
      continue;
    nearestAhead = std::min(nearestAhead, ahead);
    const float gap = ahead - kCarLength - kFollowGap;
    wanted = std::min(wanted, std::max(0.0F, gap) * 0.7F);
    if (other.player && gap < 10.0F) playerInWay = true;
  }
  // A junction is asked for by the first car of its queue only, so a car behind never holds
  // it while the one in front waits.
  const int junction = junctionOf[static_cast<std::size_t>(car.to)];
  if (junction >= 0 && toB < kAskDistance &&
      ((car.heldJunction != junction && nearestAhead < toB) || !TryHold(car, junction)))
    wanted = std::min(wanted, std::max(0.0F, toB - kStopShort) * 0.6F);

  // Steering: a point ahead on the lane, farther at speed.
  const Vector3 aim = AimPoint(at, a, b, c, 5.0F + 0.4F * std::max(speed, 0.0F));
  const float angle = Vector3::SignedAngle(forward, Flat(aim - at), Vector3::Up());
  const float lock = driven->steerConfig ? driven->steerConfig->maxSteerAngle : 35.0F;
  car.steering = engine::Clamp(angle / std::max(lock, 1.0F) * 1.2F, -1.0F, 1.0F);
  if (wanted < 0.3F && speed < 1.0F) {
    // Held: no throttle either way, a rolling car in reverse gear would drive off backwards.
    car.throttle = 0.0F;
    car.handbrake = true;
  } else {
    car.throttle = engine::Clamp(0.35F * (wanted - speed), -1.0F, 1.0F);
    if (speed < 0.5F) car.throttle = std::max(car.throttle, 0.0F);
    car.handbrake = false;
  }

  // Conduct: honking, standing, leaving the lane.
  car.hornCooldown = std::max(0.0F, car.hornCooldown - dt);
  car.blockedTime = playerInWay && speed < 2.0F ? car.blockedTime + dt : 0.0F;
  if (car.blockedTime > kHonkAfter && car.hornCooldown <= 0.0F) {
    car.Honk();
    car.hornCooldown = kHonkEvery;
  }
  car.stillTime = std::fabs(speed) < kStill ? car.stillTime + dt : 0.0F;
  const bool offLane = FromSegment(at, a, b) > kOffLane && FromSegment(at, b, c) > kOffLane;
  car.offRoadTime = offLane || t.up().y < 0.5F ? car.offRoadTime + dt : 0.0F;
  if (havePlayer_ && !car.metPlayer && Flat(at - player_).magnitude() < meetDistance) {
    car.metPlayer = true;
    ++carsMet_;
  }
}

}  // namespace game
