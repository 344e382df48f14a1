/*
 * Checks the destination panel in two layers: the static helpers that turn metres into text and
 * positions into a bearing, and then the live widget. For the widget, the fixture builds a GPS, a
 * chosen destination and a panel with two labels and an arrow; a test moves the car or the goal,
 * steps one frame and reads what the panel shows. The GPS switch decides whether the panel is
 * visible at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/navigation/GPS.h"
#include "game/navigation/GpsDestination.h"
#include "game/ui/DestinationHud.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;
using game::DestinationHud;

// Metres round to the nearest ten with halves going up, so 5 gives "10 m". The unit follows the
// rounded value: 994 stays "990 m", but 995 reaches 1000 and becomes "1,0 km". Kilometres keep one
// decimal, again with halves up: 1250 gives "1,3 km". Negative and NaN distances read "0 m".
TEST(DestinationHudText, DistancesInMetresThenKilometresWithADecimalComma) {
  const struct {
    float metres;
    const char* shown;
  } cases[] = {
      {0.0F, "0 m"},       {4.0F, "0 m"},         {5.0F, "10 m"},      {849.0F, "850 m"},
      {994.0F, "990 m"},   {995.0F, "1,0 km"},    {1234.0F, "1,2 km"}, {1250.0F, "1,3 km"},
      {2049.0F, "2,0 km"}, {12345.0F, "12,3 km"}, {-5.0F, "0 m"},      {NAN, "0 m"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DestinationHud::FormatDistance(c.metres), c.shown) << c.metres;
}

// The result is the goal's compass angle minus the car's, wrapped. Heading {-1, 0, -1} is -135
// degrees and a goal due south is 180, so the difference of 315 becomes -45. The diagonal headings
// are not unit length, so the result must not depend on the length of forward.
TEST(DestinationHudArrow, BearingIsFromTheCarsHeadingPositiveToTheRight) {
  const Vector3 north{0, 0, 1};
  const Vector3 east{1, 0, 0};
  const struct {
    Vector3 from;
    Vector3 forward;
    Vector3 to;
    float degrees;
  } cases[] = {
      {{}, north, {0, 0, 10}, 0.0F},
      {{}, north, {10, 0, 0}, 90.0F},
      {{}, north, {-10, 0, 0}, -90.0F},
      {{}, north, {0, 0, -10}, 180.0F},
      {{}, north, {10, 0, 10}, 45.0F},
      {{}, east, {0, 0, 10}, -90.0F},
      {{}, {1, 0, 1}, {0, 0, -10}, 135.0F},
      {{}, {-1, 0, -1}, {0, 0, -10}, -45.0F},         // wraps into −180 … 180
      {{5, 0, 5}, north, {5, 40, 5}, 0.0F},           // straight overhead: no way to point
      {{100, 2, 100}, north, {100, -3, 50}, 180.0F},  // height plays no part
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(DestinationHud::BearingDegrees(c.from, c.forward, c.to), c.degrees, 1e-3F)
        << c.to.x << " " << c.to.z;
  }
}

// The widget on a GPS that is on: the name, the distance and the arrow follow the car and
// the goal, and the panel goes with the GPS.
class DestinationHudTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gps = &engine::GameObject::Create("GPS").AddComponent<game::GPS>();
    destination = &engine::GameObject::Create("Chosen").AddComponent<game::GpsDestination>();
    destination->gps = engine::Ref<game::GPS>(*gps);
    destination->nameAt = [](Vector3 at) { return at.x > 0.0F ? "Rua Leste" : "Rua Oeste"; };
    engine::GameObject& holder = engine::GameObject::CreateWith<engine::RectTransform>("Hud");
    // The panel is a child of the object holding the widget, so hiding it leaves the widget active
    // and able to show it again.
    panel = &engine::GameObject::CreateWith<engine::RectTransform>("Panel", &holder.transform());
    name = &engine::GameObject::CreateWith<engine::RectTransform>("Name", &panel->transform())
                .AddComponent<engine::Text>();
    distance = &engine::GameObject::CreateWith<engine::RectTransform>("Far", &panel->transform())
                    .AddComponent<engine::Text>();
    // The cast holds because CreateWith made this object with a RectTransform as its transform.
    arrow = static_cast<engine::RectTransform*>(
        &engine::GameObject::CreateWith<engine::RectTransform>("Arrow", &panel->transform())
             .transform());
    auto& hud = holder.AddComponent<DestinationHud>();
    hud.gps = engine::Ref<game::GPS>(*gps);
    hud.destination = engine::Ref<game::GpsDestination>(*destination);
    hud.panel = engine::Ref<engine::GameObject>(*panel);
    hud.nameLabel = engine::Ref<engine::Text>(*name);
    hud.distanceLabel = engine::Ref<engine::Text>(*distance);
    hud.arrow = engine::Ref<engine::RectTransform>(*arrow);
    car = &engine::GameObject::Create("Car").transform();
    goal = &engine::GameObject::Create("SpawnPoint1").transform();
    // One frame with the GPS still off lets the widget hide the panel before a test looks at it.
    Step();
  }
  game::GPS* gps = nullptr;
  game::GpsDestination* destination = nullptr;
  engine::GameObject* panel = nullptr;
  engine::Text* name = nullptr;
  engine::Text* distance = nullptr;
  engine::RectTransform* arrow = nullptr;
  engine::Transform* car = nullptr;
  engine::Transform* goal = nullptr;
};

TEST_F(DestinationHudTest, ShowsTheGoalsNameDistanceAndWayWhileTheGpsIsOn) {
  EXPECT_FALSE(panel->activeSelf()) << "nothing to show with the GPS off";
  // Facing east, the goal 1.5 km north: on the car's left.
  car->SetPositionAndRotation({0, 0, 0}, engine::Quaternion::Euler(0, 90, 0));
  // Slightly west of north: the negative x selects "Rua Oeste", and the distance of about 1500.3 m
  // still shows as "1,5 km".
  goal->SetPosition({-30, 0, 1500});
  gps->origemT = engine::Ref<engine::Transform>(*car);
  gps->destinoT = engine::Ref<engine::Transform>(*goal);
  gps->gpsAtivado = true;
  Step();
  ASSERT_TRUE(panel->activeSelf());
  EXPECT_EQ(name->text(), "Rua Oeste") << "a goal nobody chose is named by its street";
  EXPECT_EQ(distance->text(), "1,5 km");
  const float turned = arrow->localRotation().eulerAngles().z;
  // The car heads 90 degrees and the goal lies about 1.1 degrees west of north, so it is about
  // 91.1 degrees to the left. A left bearing is negative, and the arrow's z angle is its opposite.
  EXPECT_NEAR(turned, 90.0F + std::atan2(30.0F, 1500.0F) * 57.29578F, 0.05F)
      << "an arrow turned counterclockwise points left";

  // The player's choice, ahead on the right: its own name, and the arrow follows the car.
  destination->transform().SetPosition({400, 0, -300});
  destination->name = "Loja de carros";
  // The destination's own name applies once the GPS goal is its transform; before this the street
  // lookup supplied the name.
  gps->destinoT = engine::Ref<engine::Transform>(destination->transform());
  car->SetPositionAndRotation({0, 0, 0}, engine::Quaternion::Euler(0, 0, 0));
  Step();
  EXPECT_EQ(name->text(), "Loja de carros");
  // Sides of 300 and 400 m give exactly 500 m.
  EXPECT_EQ(distance->text(), "500 m");
  // Euler angles are read here as 0 to 360, so a right turn of about 126.9 degrees appears as
  // about 233.1 and is subtracted from 360.
  const float clockwise = 360.0F - arrow->localRotation().eulerAngles().z;
  EXPECT_NEAR(clockwise, std::atan2(400.0F, -300.0F) * 57.29578F, 0.05F);

  gps->gpsAtivado = false;
  Step();
  EXPECT_FALSE(panel->activeSelf());
  // The name field still holds "Loja de carros", but with the GPS off CurrentName must give an
  // empty string.
  EXPECT_EQ(destination->CurrentName(), "");
}

}  // namespace
