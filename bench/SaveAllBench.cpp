#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Record.h"
#include "game/data/Car.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "tests/support/EngineFixture.h"

// Main-thread cost of SaveAll with a garage of 50 cars, next to the cost of only turning the
// three records into JSON text. The target: SaveAll costs at most 1.2 times the serialising,
// since scrambling and the disk are the writer thread's work.
namespace {

constexpr int kGarageSize = 50;

// A first run in a fresh data directory, then a garage grown to 50 varied cars.
game::Save& SaveWithFullGarage() {
  game::Save& save = engine::GameObject::Create("Save").AddComponent<game::Save>();
  while (static_cast<int>(game::Save::cars().size()) < kGarageSize) {
    game::Car car(static_cast<int>(game::Save::cars().size()) % 12);
    car.items.colors.paint = {0.1F * static_cast<float>(car.storeIndex), 0.25F, 0.7F, 1.0F};
    car.items.adjusts.wheelSize = 0.05F * static_cast<float>(car.databaseIndex % 7);
    game::Save::cars().push_back(car);
  }
  game::Save::economy().redeemedCodes = {"BEMVINDO", "CORVANTEL2026"};
  game::Files::Flush();
  return save;
}

void BM_SerialiseThreeRecords(benchmark::State& state) {
  testing_support::HeadlessEngine host;
  SaveWithFullGarage();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string economy = engine::ToJsonText(game::Save::economy());
    const std::string garage = engine::ToJsonText(game::Save::records().garage);
    const std::string user = engine::ToJsonText(game::Save::user());
    benchmark::DoNotOptimize(economy.data());
    benchmark::DoNotOptimize(garage.data());
    benchmark::DoNotOptimize(user.data());
    bytes = economy.size() + garage.size() + user.size();
  }
  state.counters["jsonBytes"] = static_cast<double>(bytes);
}

void BM_SaveAll(benchmark::State& state) {
  testing_support::HeadlessEngine host;
  game::Save& save = SaveWithFullGarage();
  for (auto _ : state) {
    save.SaveAll();
  }
  // The timer has stopped: the disk work finishes outside the measurement.
  game::Files::Flush();
}

}  // namespace

BENCHMARK(BM_SerialiseThreeRecords)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
