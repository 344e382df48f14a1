/*
 * Checks how points in the city get street names. A road at a fixed x is a rua and one at a fixed
 * z an avenida, both numbered from zero along the same list of coordinates. A point near a
 * crossing gets both names, rua first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/city/CityLayout.h"
#include "content/city/CityStreets.h"

namespace {

using content::CityLayout;
using content::CityStreets;
using engine::Vector3;

TEST(CityStreets, APointIsNamedByItsRoadAndACornerByBoth) {
  const CityLayout city = CityLayout::Generate(20260615);
  ASSERT_EQ(city.roads.size(), 17U);
  const CityStreets streets(city);
  // Used below as x or as z, since one list of road coordinates serves both axes. Halfway along a
  // block the crossing roads are out of reach.
  const float midBlock = (city.roads[4] + city.roads[5]) * 0.5F;
  // The corner cases bracket the reach of a crossing: 7 m off on both axes still gives two names,
  // 12 m off along the rua gives one.
  const struct {
    Vector3 at;
    const char* name;
  } cases[] = {
      {{city.roads[0], 0, midBlock}, "Rua das Flores"},
      {{city.roads[0] + 3.5F, 0, midBlock}, "Rua das Flores"},  // on the northbound lane
      {{midBlock, 0, city.roads[16] - 3.5F}, "Avenida Primavera"},
      {{city.roads[8], 0, city.roads[3]}, "Rua Sete de Setembro com Avenida Central"},
      {{city.roads[8] + 7.0F, 0, city.roads[3] - 7.0F}, "Rua Sete de Setembro com Avenida Central"},
      // Just off the corner along the rua: the avenida is out of reach.
      {{city.roads[8] + 3.5F, 0, city.roads[3] + 12.0F}, "Rua Sete de Setembro"},
      // Inside a block the nearer road names it.
      {{city.roads[2] + 10.0F, 0, midBlock}, "Rua da Aurora"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(streets.NameAt(c.at), c.name) << c.at.x << " " << c.at.z;
}

TEST(CityStreets, EveryRoadLineHasItsOwnNameAndEveryWaypointOne) {
  const CityLayout city = CityLayout::Generate(20260615);
  std::set<std::string> names;
  for (std::size_t i = 0; i < city.roads.size(); ++i) {
    names.insert(CityStreets::RuaName(i));
    names.insert(CityStreets::AvenidaName(i));
  }
  // A set drops duplicates, so 17 roads must leave 34 names, with no rua sharing its name with an
  // avenida.
  EXPECT_EQ(names.size(), 2 * city.roads.size());
  EXPECT_EQ(CityStreets::RuaName(17), "Rua 18") << "a bigger city's extra roads are numbered";
  const CityStreets streets(city);
  for (const content::CityWaypoint& waypoint : city.waypoints)
    ASSERT_FALSE(streets.NameAt(waypoint.position).empty());
  EXPECT_EQ(CityStreets(CityLayout{}).NameAt({}), "") << "no roads, no names";
}

}  // namespace
