#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/car/Customs.h"
#include "game/events/CheckpointRace.h"
#include "game/events/DeliveryRun.h"
#include "game/events/DriftZone.h"
#include "game/events/EventMedals.h"
#include "game/gameplay/ScoreSystem.h"
#include "tests/game/events/EventsFixture.h"

namespace {

using engine::Vector3;
using game::EventState;
using game::Medal;

TEST(EventMedalsTest, ResultsEarnTheMedalTheyReach) {
  game::EventMedals points{500.0F, 1000.0F, 2000.0F, 100, 250, 600, true};
  game::EventMedals times{120.0F, 90.0F, 60.0F, 100, 250, 600, false};
  struct Case {
    const game::EventMedals* medals;
    float result;
    Medal medal;
  };
  const Case cases[] = {
      {&points, 499.9F, Medal::kNone},   {&points, 500.0F, Medal::kBronze},
      {&points, 999.0F, Medal::kBronze}, {&points, 1000.0F, Medal::kSilver},
      {&points, 2500.0F, Medal::kGold},  {&times, 120.1F, Medal::kNone},
      {&times, 120.0F, Medal::kBronze},  {&times, 90.0F, Medal::kSilver},
      {&times, 60.0F, Medal::kGold},     {&times, 12.0F, Medal::kGold},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.medals->MedalFor(c.result), c.medal) << c.result;
  }
  EXPECT_EQ(points.Coins(Medal::kNone), 0);
  EXPECT_EQ(points.Coins(Medal::kBronze), 100);
  EXPECT_EQ(points.Coins(Medal::kSilver), 250);
  EXPECT_EQ(points.Coins(Medal::kGold), 600);
}

TEST(EventMedalsTest, ClockShowsMinutesSecondsAndTenths) {
  EXPECT_EQ(game::FormatClock(0.0F), "0:00.0");
  EXPECT_EQ(game::FormatClock(65.27F), "1:05.2");
  EXPECT_EQ(game::FormatClock(600.0F), "10:00.0");
  EXPECT_EQ(game::FormatClock(-3.0F), "0:00.0");
}

TEST(CheckpointRaceGatesTest, GatesStandEverySpacingAlongTheRouteAndTheFinishLast) {
  // The first gate falls in the second leg; one 50 m before the finish would be a second finish.
  const std::vector<Vector3> route{{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 500}};
  const std::vector<Vector3> gates =
      game::CheckpointRace::GatesAlong(route, 150.0F, {100.0F, 0.0F, 510.0F});
  // 150, 300 and 450 m along; the one at 600 m (the route's end) is 10 m from the finish.
  const std::vector<Vector3> expected{{50, 0, 100}, {100, 0, 200}, {100, 0, 350}, {100, 0, 510}};
  ASSERT_EQ(gates.size(), expected.size());
  for (std::size_t i = 0; i < gates.size(); ++i) {
    EXPECT_NEAR(Vector3::Distance(gates[i], expected[i]), 0.0F, 1e-3F) << i;
  }
  // No route (the GPS found none): the finish is the only gate.
  EXPECT_EQ(game::CheckpointRace::GatesAlong({}, 150.0F, {1, 2, 3}).size(), 1U);
}

class RaceTest : public game_events_tests::EventsTest {
 protected:
  void SetUp() override {
    MakeCar();
    race = &engine::GameObject::Create("Race").AddComponent<game::CheckpointRace>();
    race->id = "race";
    race->title = "Corrida";
    race->timeLimit = 60.0F;
    race->medals = {40.0F, 20.0F, 10.0F, 100, 200, 400, false};
    race->gates = {{0, 0, 100}, {0, 0, 200}, {0, 0, 300}};
    Watch(*race);
    Step(2);
  }
  game::CheckpointRace* race = nullptr;
};

TEST_F(RaceTest, DrivingIntoTheMarkerStartsAndGatesAreTakenInOrder) {
  EXPECT_EQ(race->state(), EventState::kIdle);
  Put({0, 0, 0});
  ASSERT_EQ(race->state(), EventState::kRunning);
  Put({40, 0, 100});  // beside the first gate, not through it
  EXPECT_EQ(race->nextGate(), 0);
  Put({3, 0, 100});
  EXPECT_EQ(race->nextGate(), 1);
  // The second gate skipped: through the last, the finish.
  Put({0, 0, 300});
  EXPECT_EQ(race->state(), EventState::kIdle);
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_TRUE(outcomes[0].completed);
  EXPECT_EQ(race->missedGates(), 1);
  EXPECT_NEAR(outcomes[0].result, race->elapsed() + 5.0F, 1e-4F);
  EXPECT_EQ(outcomes[0].medal, Medal::kGold);  // a handful of frames + 5 s
  EXPECT_EQ(outcomes[0].detail, "1 portão perdido (+5 s)");
}

TEST_F(RaceTest, MissingEveryGateButTheFinishCountsThemAll) {
  Put({0, 0, 0});
  Put({0, 0, 300});
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_EQ(race->missedGates(), 2);
  EXPECT_NEAR(outcomes[0].result, race->elapsed() + 10.0F, 1e-4F);
  EXPECT_EQ(outcomes[0].medal, Medal::kSilver);
}

TEST_F(RaceTest, TheClockRunningOutEndsWithoutAMedal) {
  Put({0, 0, 0});
  Put({0, 0, 100});
  StepSeconds(61.0);
  EXPECT_EQ(race->state(), EventState::kIdle);
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_FALSE(outcomes[0].completed);
  EXPECT_EQ(outcomes[0].medal, Medal::kNone);
  EXPECT_EQ(outcomes[0].coins, 0);
  EXPECT_EQ(outcomes[0].resultText, "Tempo esgotado");
  EXPECT_FLOAT_EQ(race->elapsed(), 60.0F);
}

TEST_F(RaceTest, OnlyDrivingInAgainOrRetryingStartsAgain) {
  race->transform().SetRotation(engine::Quaternion::Euler(0.0F, 90.0F, 0.0F));
  race->timeLimit = 2.0F;
  Put({0, 0, 0});
  StepSeconds(2.5);  // the clock runs out with the car still on the marker
  ASSERT_EQ(outcomes.size(), 1U);
  // Parked on the marker after a run: nothing starts.
  Put({2, 0, 0});
  EXPECT_EQ(race->state(), EventState::kIdle);
  Put({0, 0, 50});
  Put({0, 0, 0});
  EXPECT_EQ(race->state(), EventState::kRunning);
  race->Abandon();
  EXPECT_EQ(outcomes.size(), 1U);  // an abandoned run has no outcome
  // A retry from far away puts the car on the marker, facing its way, and starts at once.
  Put({200, 0, -200});
  ASSERT_TRUE(race->Retry());
  EXPECT_EQ(race->state(), EventState::kRunning);
  EXPECT_LT(game::CityEvent::GroundDistance(car->transform().position(), {0, 0, 0}), 0.01F);
  const Vector3 forward = car->transform().forward();
  EXPECT_NEAR(forward.x, 1.0F, 1e-3F);
  EXPECT_FLOAT_EQ(race->elapsed(), 0.0F);
}

TEST_F(RaceTest, PoliceOffSitTheRaceOutAndComeBack) {
  engine::GameObject& cop = engine::GameObject::Create("Cop");
  engine::GameObject& parked = engine::GameObject::Create("Parked");
  parked.SetActive(false);
  race->policeOn = false;
  race->police = {engine::Ref<engine::GameObject>(cop), engine::Ref<engine::GameObject>(parked)};
  Put({0, 0, 0});
  EXPECT_FALSE(cop.activeSelf());
  Put({0, 0, 300});
  EXPECT_TRUE(cop.activeSelf());
  EXPECT_FALSE(parked.activeSelf());  // was off before the race: stays off
}

// The score system's drift points on readings the test sets.
class ScriptedScore : public game::ScoreSystem {
 public:
  float slip = 0.0F;

 protected:
  float SidewaysSlip(std::size_t /*wheel*/) const override { return slip; }
  float SpeedPerHour() const override { return 0.0F; }
};

class DriftTest : public game_events_tests::EventsTest {
 protected:
  void SetUp() override {
    MakeCar();
    score = &engine::GameObject::Create("Score").AddComponent<ScriptedScore>();
    zone = &engine::GameObject::Create("Zone").AddComponent<game::DriftZone>();
    zone->id = "drift";
    zone->timeLimit = 6.0F;
    zone->areaSize = {40.0F, 10.0F, 40.0F};
    zone->medals = {200.0F, 400.0F, 800.0F, 100, 200, 400, true};
    Watch(*zone);
    Step(2);
  }
  ScriptedScore* score = nullptr;
  game::DriftZone* zone = nullptr;
};

TEST_F(DriftTest, DriftPointsScoredInsideTheAreaUntilTheClockEndsAreTheResult) {
  score->slip = 0.8F;  // drifting all along, points scored inside and out
  Put({70, 0, 0});
  EXPECT_EQ(zone->state(), EventState::kIdle);
  Put({15, 0, 15});  // the area's corner starts it
  ASSERT_EQ(zone->state(), EventState::kRunning);
  StepSeconds(2.0);
  const float inside = zone->Result();
  EXPECT_NEAR(inside, 300.0F, 10.0F);
  Put({30, 0, 0});  // out of the area: the drift goes on, the zone does not count it
  StepSeconds(2.0);
  EXPECT_NEAR(zone->Result(), inside, 3.0F);
  EXPECT_GT(score->driftPoints(), inside + 250.0);
  StepSeconds(3.0);
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_TRUE(outcomes[0].completed);  // time up is how a drift zone ends
  EXPECT_EQ(outcomes[0].medal, Medal::kBronze);
  EXPECT_EQ(outcomes[0].resultText,
            std::to_string(static_cast<int>(outcomes[0].result)) + " pontos");
}

TEST_F(DriftTest, NoDriftNoPoints) {
  Put({0, 0, 0});
  StepSeconds(7.0);
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_FLOAT_EQ(outcomes[0].result, 0.0F);
  EXPECT_EQ(outcomes[0].medal, Medal::kNone);
}

// A delivery whose car carries what the test says.
class SizedDelivery : public game::DeliveryRun {
 public:
  float capacity = 350.0F;

 protected:
  float CarCapacity() const override { return capacity; }
};

class DeliveryTest : public game_events_tests::EventsTest {
 protected:
  void SetUp() override {
    MakeCar();
    run = &engine::GameObject::Create("Pickup").AddComponent<SizedDelivery>();
    run->id = "delivery";
    run->timeLimit = 90.0F;
    run->parcels = 3;
    run->medals = {80.0F, 50.0F, 30.0F, 100, 200, 400, false};
    for (const Vector3 at :
         {Vector3{0, 0, 100}, Vector3{100, 0, 100}, Vector3{200, 0, 0}, Vector3{300, 0, 0}}) {
      engine::GameObject& address = engine::GameObject::Create("Address");
      address.transform().SetPosition(at);
      run->addresses.emplace_back(address.transform());
    }
    Watch(*run);
    Step(2);
  }
  SizedDelivery* run = nullptr;
};

TEST_F(DeliveryTest, TheCarTakesWhatItsCapacityHolds) {
  struct Case {
    float capacity;
    int parcels;
    std::size_t addresses;
    int carried;
  };
  const Case cases[] = {
      {350.0F, 3, 4, 3},  // 3 fit
      {250.0F, 3, 4, 2},  // 2.5 fit: whole parcels only
      {50.0F, 3, 4, 1},   // a small boot still takes one
      {950.0F, 3, 4, 3},  // room for 9, the run offers 3
      {950.0F, 9, 2, 2},  // one parcel an address
  };
  for (const Case& c : cases) {
    run->capacity = c.capacity;
    run->parcels = c.parcels;
    run->addresses.resize(c.addresses);
    ASSERT_TRUE(run->Retry()) << c.capacity;
    EXPECT_EQ(run->carried(), c.carried) << c.capacity;
    run->Abandon();
  }
}

TEST_F(DeliveryTest, ParcelsGoToTheirAddressesInOrderAndAHardCrashCostsOne) {
  Put({0, 0, 0});
  ASSERT_EQ(run->state(), EventState::kRunning);
  ASSERT_EQ(run->carried(), 3);
  Put({100, 0, 100});  // the second address first: nothing
  EXPECT_EQ(run->delivered(), 0);
  Put({0, 0, 95});
  EXPECT_EQ(run->delivered(), 1);
  EXPECT_EQ(run->nextAddress(), run->addresses[1].Get());
  // A knock at 20 km/h keeps the parcels; one at 40 km/h, through the car's own crash signal,
  // costs one.
  auto* customs = car->GetComponent<game::Customs>();
  ASSERT_NE(customs, nullptr);
  customs->onCrash.Invoke(20.0F / 3.6F);
  EXPECT_EQ(run->lost(), 0);
  customs->onCrash.Invoke(40.0F / 3.6F);
  EXPECT_EQ(run->lost(), 1);
  EXPECT_EQ(run->Progress(), "Entregas 1/3  (1 perdida)");
  Put({100, 0, 100});
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_TRUE(outcomes[0].completed);
  EXPECT_EQ(run->delivered(), 2);
  EXPECT_NEAR(outcomes[0].result, run->elapsed() + 20.0F, 1e-4F);
  EXPECT_EQ(outcomes[0].detail, "2 de 3 entregues, 1 perdida (+20 s)");
  EXPECT_EQ(outcomes[0].medal, Medal::kGold);
  // Once over, the car's crashes are no longer the delivery's.
  customs->onCrash.Invoke(50.0F);
  EXPECT_EQ(run->lost(), 1);
}

TEST_F(DeliveryTest, EveryParcelLostIsNoDelivery) {
  run->capacity = 150.0F;
  Put({0, 0, 0});
  ASSERT_EQ(run->carried(), 1);
  run->Crash(20.0F);
  ASSERT_EQ(outcomes.size(), 1U);
  EXPECT_FALSE(outcomes[0].completed);
  EXPECT_EQ(outcomes[0].medal, Medal::kNone);
}

}  // namespace
