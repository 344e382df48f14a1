/*
 * Carries a car's pose and look from its owner to the copies other clients show. On the owner,
 * Send reads the look from Customs and writes one state. On a copy, Receive parses that state into
 * incoming_, Update drains the queue into poses and works out target_ and targetRotation_, and
 * FixedUpdate moves the body towards them. Receive may run on another thread, so it touches no
 * member but incoming_ and its lock. Its reads must keep the order and types of Send's writes.
 */
#include "game/net/CarSync.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/car/Customs.h"
#include "game/gameplay/TargetManager.h"
#include "game/net/ClientServer.h"
#include "game/net/Handlers.h"
#include "kit/VehicleController.h"

namespace game {

namespace {

std::int32_t Pack(const CustomizableProps::Color32& c) {
  // Red takes the lowest byte: r=1, g=2, b=0, a=255 gives 0xFF000201. Each byte is widened to
  // unsigned first, since 255 << 24 does not fit a signed int.
  const std::uint32_t bits =
      static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8U) |
      (static_cast<std::uint32_t>(c.b) << 16U) | (static_cast<std::uint32_t>(c.a) << 24U);
  return static_cast<std::int32_t>(bits);
}

CustomizableProps::Color32 Unpack(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits & 0xFFU), static_cast<std::uint8_t>((bits >> 8U) & 0xFFU),
          static_cast<std::uint8_t>((bits >> 16U) & 0xFFU),
          static_cast<std::uint8_t>((bits >> 24U) & 0xFFU)};
}

std::uint8_t Channel(float value) {
  // Clamped before scaling, as a result above 255 would wrap in the byte. Halves round up: 0.5
  // gives 127.5, stored as 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255.0F));
}

}  // namespace

CustomizableProps::Color32 CarSync::ToColor32(const engine::Color& c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// A byte survives the trip through float: 128 becomes about 0.502, which ToColor32 rounds back to
// 128.
engine::Color CarSync::FromColor32(const CustomizableProps::Color32& c) {
  return {static_cast<float>(c.r) / 255.0F, static_cast<float>(c.g) / 255.0F,
          static_cast<float>(c.b) / 255.0F, static_cast<float>(c.a) / 255.0F};
}

void CarSync::Receive(BytePacket& received) {
  Incoming in;
  in.sample.position = received.ReadVector3();
  in.sample.rotation = engine::Quaternion::Euler(received.ReadVector3());
  in.sample.velocity = received.ReadVector3();
  in.sample.time = received.ReadFloat();
  in.look.color = Unpack(received.ReadInt());
  in.look.windows = Unpack(received.ReadInt());
  in.look.rims = Unpack(received.ReadInt());
  in.look.rimModel = received.ReadInt();
  in.look.wheelSize = received.ReadFloat();
  in.look.fresh = received.ReadInt();
  in.name = received.ReadString();
  // A NaN wheel size never equals itself, so Update would find the look changed and dress the car
  // again at every arrival.
  if (!std::isfinite(in.sample.time) || !std::isfinite(in.look.wheelSize)) return;
  const std::scoped_lock guard(incomingLock);
  incoming_.push_back(std::move(in));
}

void CarSync::Send() {
  // OnEnable starts the repeating send on copies too; this check keeps them quiet, and an own car
  // waits here for its id.
  if (!isLocal() || id.empty()) return;
  ReadOwnLook();
  const engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  packet.Clear();
  packet.Write(Code(Handlers::UPDATE_OBJECT));
  packet.Write(id);
  packet.Write(transform().position());
  packet.Write(transform().eulerAngles());
  packet.Write(body != nullptr ? body->velocity() : engine::Vector3::Zero());
  packet.Write(engine::Time::unscaledTime());
  packet.Write(Pack(look.color));
  packet.Write(Pack(look.windows));
  packet.Write(Pack(look.rims));
  packet.Write(look.rimModel);
  packet.Write(look.wheelSize);
  packet.Write(look.fresh);
  packet.Write(loginName);
  ClientServer::Send(packet, false);
}

void CarSync::ReadOwnLook() {
  const Customs* customs = GetComponent<Customs>();
  // Without a Customs the look keeps its earlier values and is still sent.
  if (customs == nullptr) return;
  const CustomsItems& items = customs->items;
  look.color = ToColor32(items.colors.paint);
  look.windows = ToColor32(items.colors.windows);
  look.rims = ToColor32(items.colors.wheels);
  look.rimModel = items.adjusts.wheels;
  look.wheelSize = items.adjusts.wheelSize;
}

void CarSync::Start() {
  target_ = transform().position();
  targetRotation_ = transform().rotation();
}

void CarSync::Update() {
  if (isLocal()) return;
  std::vector<Incoming> arrived;
  {
    const std::scoped_lock guard(incomingLock);
    // Swapping keeps the lock short: the receiving thread is not held up while the states are
    // worked through.
    arrived.swap(incoming_);
  }
  const double now = engine::Time::unscaledTimeAsDouble();
  for (Incoming& in : arrived) {
    // Every pose goes into the buffer, but of several looks arriving in one frame the last one
    // wins.
    poses.Add(in.sample, now);
    look = in.look;
    loginName = std::move(in.name);
  }
  // lookWorn_ forces the first dressing even when the look received equals a default worn_.
  if (!arrived.empty() && (!lookWorn_ || !(worn_ == look))) WearLook();
  const std::optional<PoseSample> shown = poses.Sample(now);
  if (!shown) return;
  target_ = shown->position;
  targetRotation_ = shown->rotation;
  // The first pose is set directly, so the copy does not travel from where it was created. It
  // turns ghost before the move, as it may land on the player's car.
  if (!placed_) {
    placed_ = true;
    SetSolid(false);
    transform().SetPositionAndRotation(target_, targetRotation_);
  }
}

void CarSync::FixedUpdate() {
  if (isLocal() || !placed_) return;
  MoveBody(engine::Time::fixedDeltaTime());
  if (!solid_) SettleGhost();
}

void CarSync::SetSolid(bool solid) {
  // MoveBody may ask for a ghost on successive steps; the early return spares walking the children
  // again.
  if (solid_ == solid) return;
  solid_ = solid;
  for (engine::Collider* collider : gameObject().GetComponentsInChildren<engine::Collider>(true)) {
    if (!collider->isTrigger) collider->SetEnabled(solid);
  }
}

void CarSync::SettleGhost() {
  const TargetManager* manager = TargetManager::instance();
  // With no target manager or no player car there is nothing to shove, so the ghost turns solid at
  // once.
  const kit::VehicleController* player = manager != nullptr ? manager->target.Get() : nullptr;
  if (player != nullptr) {
    const engine::Vector3 apart = player->transform().position() - transform().position();
    if (apart.magnitude() < kClearDistance) return;
  }
  SetSolid(true);
}

void CarSync::MoveBody(float seconds) {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  // The transform, not the body: asking a body for its pose syncs every moved body of the
  // world first, which for a room of cars made each car's move cost the whole room.
  const engine::Vector3 from = transform().position();
  const engine::Vector3 delta = target_ - from;
  const float distance = delta.magnitude();
  if (distance > kSnapDistance || body == nullptr) {
    // Put down somewhere new, maybe on top of the player's car: a ghost until clear of it.
    if (body != nullptr) SetSolid(false);
    transform().SetPositionAndRotation(target_, targetRotation_);
    return;
  }
  // At a 0.02 s step the cap is 1.4 m: a target 3 m away is approached by 1.4 m, one 0.5 m away is
  // reached exactly. The zero check below avoids dividing by a zero distance.
  const float step = std::min(distance, kMaxSpeed * seconds);
  const engine::Vector3 to = distance > 0.0F ? from + delta * (step / distance) : target_;
  body->MovePosition(to);
  body->MoveRotation(targetRotation_);
}

void CarSync::WearLook() {
  Customs* customs = GetComponent<Customs>();
  if (customs == nullptr) return;
  // Noted before the setters run, so a look that makes one throw is not tried again at every
  // state; a different look is.
  worn_ = look;
  lookWorn_ = true;
  // Into the record too, so the car's own delayed dressing puts on the same look.
  CustomsItems& items = customs->items;
  items.colors.paint = FromColor32(look.color);
  items.colors.windows = FromColor32(look.windows);
  items.colors.wheels = FromColor32(look.rims);
  items.adjusts.wheels = look.rimModel;
  items.adjusts.wheelSize = look.wheelSize;
  // A throw skips the remaining setters but stays here, so Update still goes on to sample the
  // pose.
  try {
    customs->SetPaintColor(items.colors.paint);
    customs->SetWindowColor(items.colors.windows);
    customs->SetWheelColor(items.colors.wheels);
    customs->SetWheelModel(items.adjusts.wheels);
    customs->SetWheelSize(items.adjusts.wheelSize);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("Remote car look not worn: ") + error.what());
  }
}

}  // namespace game
