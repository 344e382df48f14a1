#pragma once

#include <vector>

#include "content/city/CityLayout.h"
#include "engine/core/math/Vector3.h"

namespace content {

// Where the city's events take place, picked from the layout alone (so every run and every
// machine has them in the same spots): a drift zone over a junction, a race from a lane to a
// lane about `kRaceLength` away, a delivery from a lane to four addresses round it, all in the
// east of the city within a few blocks of each other.
struct EventSites {
  static constexpr float kRaceLength = 520.0F;       // m in a straight line, start to finish
  static constexpr float kAddressDistance = 170.0F;  // m from the pickup to each address
  static constexpr int kAddresses = 3;

  struct Drift {
    engine::Vector3 center;                     // the junction, road level
    engine::Vector3 size{44.0F, 10.0F, 44.0F};  // m, the marked area
  };
  struct Race {
    CitySpawn start;
    engine::Vector3 finish;
  };
  struct Delivery {
    CitySpawn pickup;
    std::vector<engine::Vector3> addresses;  // in delivery order
  };

  Drift drift;
  Race race;
  Delivery delivery;

  static EventSites Place(const CityLayout& city);
};

}  // namespace content
