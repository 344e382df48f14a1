/*
 * Runs a delivery round in which the car takes parcels to a list of addresses and hard crashes
 * cost parcels. OnBegin fixes the load and listens for crashes; from then on Tick raises
 * delivered_ and Crash raises lost_. Both call CheckDone, which ends the run once the two together
 * reach carried_.
 */
#include "game/events/DeliveryRun.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "game/car/CustomCarController.h"
#include "game/car/Customs.h"
#include "game/navigation/GPS.h"
#include "game/store/GameStoreScriptable.h"

namespace game {

namespace {
constexpr float kKmhPerMs = 3.6F;
}

DeliveryRun::DeliveryRun() {
  medals.higherIsBetter = false;
}

float DeliveryRun::CarCapacity() const {
  if (!store || store->cars.empty()) return 0.0F;
  const int index = store->SafeIndex(engine::Prefs::GetInt("SelectedCar", 0), "SelectedCar");
  return store->cars[static_cast<std::size_t>(index)].transportCapacity;
}

void DeliveryRun::OnBegin(CustomCarController& car) {
  delivered_ = 0;
  lost_ = 0;
  const float weight = std::max(parcelWeight, 1.0F);
  // Every car takes one parcel, however small its boot.
  const int fits = std::max(1, static_cast<int>(std::floor(CarCapacity() / weight)));
  // The smallest limit decides: capacity 100 and weight 30 fit 3 parcels, but with 5 parcels and 2
  // addresses only 2 are carried. This also keeps every address index below the list's size.
  carried_ = std::min({parcels, fits, static_cast<int>(addresses.size())});
  if (auto* customs = car.GetComponent<Customs>()) {
    crashSource_.Reset(customs);
    crashListener_ =
        customs->onCrash.AddListener(*this, [this](float impactSpeed) { Crash(impactSpeed); });
  }
  // No parcels or no addresses ends the run inside Begin; OnEnd then removes the listener just
  // added.
  if (carried_ <= 0) {
    Finish(false);
    return;
  }
  RouteToNext(car);
}

engine::Transform* DeliveryRun::nextAddress() const {
  if (state() != EventState::kRunning || delivered_ + lost_ >= carried_) return nullptr;
  // Indexed by deliveries alone, so a loss does not skip the current stop. With 3 carried, 1
  // delivered and 1 lost, index 1 is next and index 2 is not visited.
  return addresses[static_cast<std::size_t>(delivered_)].Get();
}

void DeliveryRun::RouteToNext(CustomCarController& car) {
  GPS* finder = gps.Get();
  engine::Transform* address = nextAddress();
  if (finder == nullptr || address == nullptr) return;
  finder->LigarGPS(engine::Ref<engine::GameObject>(car.gameObject()),
                   engine::Ref<engine::GameObject>(address->gameObject()));
}

void DeliveryRun::Tick(CustomCarController& car, float /*dt*/) {
  const engine::Transform* address = nextAddress();
  if (address == nullptr) return;
  if (GroundDistance(car.transform().position(), address->position()) >= dropRadius) return;
  ++delivered_;
  CheckDone();
  // CheckDone may have finished the run, and then there is no next address to route to.
  if (state() == EventState::kRunning) RouteToNext(car);
}

void DeliveryRun::Crash(float impactSpeed) {
  // The impact is converted to km/h and must exceed the limit: 10 m/s compares as 36, so a
  // crashSpeed of 36 loses nothing.
  if (state() != EventState::kRunning || impactSpeed * kKmhPerMs <= crashSpeed) return;
  if (delivered_ + lost_ >= carried_) return;
  ++lost_;
  CheckDone();
  // The lost parcel's address drops off the end of the list; the way ahead stays the same.
}

void DeliveryRun::CheckDone() {
  if (delivered_ + lost_ < carried_) return;
  // Nothing delivered is no delivery at all.
  Finish(delivered_ > 0);
}

void DeliveryRun::OnEnd() {
  // The listener is removed from the Customs it was added to at the start, even if the player's
  // car has changed since.
  if (Customs* customs = crashSource_.Get()) {
    customs->onCrash.RemoveListener(crashListener_);
  }
  crashSource_.Reset();
}

float DeliveryRun::Result() const {
  // Each lost parcel adds its penalty, so 100 s with two lost at 10 s each counts as 120 s.
  return elapsed() + static_cast<float>(lost_) * lostParcelPenalty;
}

std::string DeliveryRun::Progress() const {
  std::string text = "Entregas " + std::to_string(delivered_) + "/" + std::to_string(carried_);
  if (lost_ > 0) text += "  (" + std::to_string(lost_) + (lost_ > 1 ? " perdidas)" : " perdida)");
  return text;
}

std::string DeliveryRun::FormatResult(float result) const {
  return FormatClock(result);
}

std::string DeliveryRun::Detail() const {
  std::string text = std::to_string(delivered_) + " de " + std::to_string(carried_) + " entregues";
  if (lost_ > 0) {
    text += ", " + std::to_string(lost_) + (lost_ > 1 ? " perdidas" : " perdida") + " (+" +
            std::to_string(static_cast<int>(lostParcelPenalty * lost_)) + " s)";
  }
  return text;
}

}  // namespace game
