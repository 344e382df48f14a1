#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/events/CityEvent.h"

namespace engine {
class Transform;
}

namespace game {

class GPS;
class Customs;
class GameStoreScriptable;

// "Entrega": the marker is the pickup; the car takes as many parcels as it carries (its
// catalog `transportCapacity` ÷ `parcelWeight`, at most `parcels` and one an address) and the
// GPS leads from address to address, against the clock. A crash faster than `crashSpeed`
// costs a parcel, which adds `lostParcelPenalty` to the time; the run ends when every parcel
// is delivered or lost.
class DeliveryRun : public CityEvent {
 public:
  int parcels = 4;                                        // most parcels a run offers
  float parcelWeight = 100.0F;                            // transport capacity one parcel takes
  std::vector<engine::Ref<engine::Transform>> addresses;  // in delivery order
  engine::Ref<GPS> gps;                                   // finds the way to each address
  float dropRadius = 10.0F;         // m on the ground from an address that delivers
  float crashSpeed = 30.0F;         // km/h of impact above which a parcel is lost
  float lostParcelPenalty = 20.0F;  // s added per lost parcel
  std::shared_ptr<const GameStoreScriptable> store;  // the driven car's capacity

  DeliveryRun();

  // A collision of the carried car at `impactSpeed` m/s.
  void Crash(float impactSpeed);

  int carried() const { return carried_; }
  int delivered() const { return delivered_; }
  int lost() const { return lost_; }
  // The address to drive to now, or null once the run is over.
  engine::Transform* nextAddress() const;

  std::string Progress() const override;
  std::string FormatResult(float result) const override;
  float Result() const override;

 protected:
  void OnBegin(CustomCarController& car) override;
  void Tick(CustomCarController& car, float dt) override;
  void OnEnd() override;
  std::string Detail() const override;

  // The driven car's transport capacity: its catalog entry's, by "SelectedCar".
  virtual float CarCapacity() const;

 private:
  void RouteToNext(CustomCarController& car);
  void CheckDone();

  int carried_ = 0;                   // parcels taken at the pickup
  int delivered_ = 0;                 // dropped at their address
  int lost_ = 0;                      // lost in crashes
  engine::Ref<Customs> crashSource_;  // the car's Customs while listening
  engine::ListenerId crashListener_ = 0;
};

}  // namespace game
