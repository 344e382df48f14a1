#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "game/car/CarEngine.h"
#include "game/car/CarSteer.h"
#include "game/car/CarTire.h"
#include "game/car/CarTransmission.h"
#include "game/car/CarWheel.h"

namespace kit {
class CarController;
}

namespace game {

// The catalog of mechanical tiers: five parallel lists that the tier indices of a car's
// customisation point into. Loaded from a JSON asset; the kit configurations are shared
// objects, so every car fitted with a tier uses the same one.
class MechanicParts {
 public:
  std::vector<CarEngine> engines;
  std::vector<CarTransmission> transmissions;
  std::vector<CarSteer> steers;
  std::vector<CarWheel> wheels;
  std::vector<CarTire> tires;

  // The entry at Utilities::RangeClamp(count, index): any index gives an entry of a non-empty
  // list. Throws std::out_of_range for an empty list.
  const CarEngine& GetEngine(int index) const;
  const CarTransmission& GetTransmission(int index) const;
  const CarSteer& GetSteer(int index) const;
  const CarWheel& GetWheel(int index) const;
  const CarTire& GetTire(int index) const;

  // Authoring: one entry appended to each list from a kit car, all titled with the car
  // object's name (centre of mass left at 0, 0, 0). The tyres come from wheels 0 and 2: a car
  // with fewer than three wheels throws after the other four lists got their entry.
  void AddCar(const kit::CarController& car);
  // Authoring: all five lists emptied.
  void RemoveAll();

  // The catalog in asset `name` ("Cars/MechanicParts"), one object per name while any holder
  // keeps it, so cars loaded apart still share their tier configurations. Null (and logged)
  // when the asset is missing or does not fit.
  static std::shared_ptr<MechanicParts> Load(std::string_view name);
};

}  // namespace game
