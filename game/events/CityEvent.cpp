/*
 * Drives one event through its idle and running states. While idle, Update watches for the car
 * entering the marker and calls Begin; while running, it advances the clock and hands each frame
 * to the subclass's Tick. A run ends through Finish, with an outcome, or Abandon, without one;
 * both go through Stop, which calls OnEnd. The CityEvents coordinator is optional and told of each
 * change.
 */
#include "game/events/CityEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/car/CustomCarController.h"
#include "game/events/CityEvents.h"
#include "game/gameplay/CarCamera.h"
#include "game/navigation/MinimapController.h"

namespace game {

CustomCarController* CityEvent::PlayerCar() {
  return Mavren::CarCamera::carTarget.Get();
}

float CityEvent::GroundDistance(engine::Vector3 a, engine::Vector3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

float CityEvent::timeLeft() const {
  return std::max(0.0F, timeLimit - elapsed_);
}

bool CityEvent::InStart(engine::Vector3 position) const {
  return GroundDistance(position, transform().position()) < startRadius;
}

void CityEvent::Start() {
  if (MinimapController* minimap = MinimapController::instance()) {
    minimap->NewIcon(transform().position(), mapIcon);
  }
}

bool CityEvent::Begin() {
  CustomCarController* car = PlayerCar();
  if (car == nullptr || state_ == EventState::kRunning) return false;
  CityEvents* events = CityEvents::instance();
  if (events != nullptr && !events->MayStart(*this)) return false;
  // The state, clock and coordinator are set before OnBegin because a subclass may call Finish
  // from there, and Finish does nothing unless the event is running. Begin still returns true in
  // that case.
  state_ = EventState::kRunning;
  elapsed_ = 0.0F;
  wasInside_ = true;
  if (engine::GameObject* look = markerVisual.Get()) look->SetActive(false);
  if (events != nullptr) events->Started(*this);
  OnBegin(*car);
  return true;
}

bool CityEvent::Retry() {
  CustomCarController* car = PlayerCar();
  if (car == nullptr || state_ == EventState::kRunning) return false;
  // Stopped and upright first, then onto the marker, as the reset key does.
  car->Reset();
  car->transform().SetPositionAndRotation(
      transform().position() + engine::Vector3::Up() * car->resetHeight, transform().rotation());
  return Begin();
}

void CityEvent::Update() {
  CustomCarController* car = PlayerCar();
  if (state_ == EventState::kRunning) {
    if (car == nullptr) {
      Abandon();
      return;
    }
    elapsed_ += engine::Time::deltaTime();
    Tick(*car, engine::Time::deltaTime());
    // Tick may have ended the run, so the state is checked again; reaching the goal in the frame
    // the time runs out still counts as completed.
    if (state_ == EventState::kRunning && elapsed_ >= timeLimit) {
      elapsed_ = timeLimit;
      OnTimeUp();
    }
    return;
  }
  const bool inside = car != nullptr && InStart(car->transform().position());
  // Only the step from outside to inside starts a run. If Begin is refused, wasInside_ still
  // becomes true, so the car must leave and return.
  if (inside && !wasInside_) Begin();
  wasInside_ = inside;
}

void CityEvent::OnDisable() {
  if (state_ == EventState::kRunning) Abandon();
}

void CityEvent::Stop() {
  state_ = EventState::kIdle;
  // Ending in the marker does not start again: the player drives out and in, or retries.
  const CustomCarController* car = PlayerCar();
  wasInside_ = car != nullptr && InStart(car->transform().position());
  if (engine::GameObject* look = markerVisual.Get()) look->SetActive(true);
  OnEnd();
}

void CityEvent::Abandon() {
  if (state_ != EventState::kRunning) return;
  Stop();
  if (CityEvents* events = CityEvents::instance()) events->Abandoned(*this);
}

void CityEvent::Finish(bool completed) {
  if (state_ != EventState::kRunning) return;
  EventOutcome outcome;
  outcome.id = id;
  outcome.title = title;
  outcome.completed = completed;
  // Result and Detail are read before Stop, whose OnEnd may clear what they depend on. The
  // coordinator then fills in the best, so onFinished listeners come last and see the whole
  // outcome.
  outcome.result = Result();
  outcome.medal = completed ? medals.MedalFor(outcome.result) : Medal::kNone;
  outcome.coins = medals.Coins(outcome.medal);
  outcome.resultText = completed ? FormatResult(outcome.result) : "Tempo esgotado";
  outcome.detail = Detail();
  Stop();
  if (CityEvents* events = CityEvents::instance()) events->Finished(*this, outcome);
  onFinished.Invoke(outcome);
}

std::string FormatClock(float seconds) {
  // Tenths are cut, not rounded: 83.47 s gives 834, which reads 1:23.4. Negative times read
  // 0:00.0.
  const int tenths = static_cast<int>(std::floor(std::max(0.0F, seconds) * 10.0F));
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return text;
}

}  // namespace game
