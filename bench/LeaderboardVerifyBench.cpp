// What a leaderboard's verification costs: the game replaying a submitted run headlessly as a
// child process, as corvantel-web's verifier pool runs it. The run is recorded first, in this
// process (a drive to the race with the demo's pilot, the race run to its end or its
// two-minute limit). Reported per verification: the game's processor seconds (so replays per
// second per core is 1 / cpu_s), its wall seconds, its peak resident memory, and the drive's
// length in game seconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/net/Http.h"
#include "game/replay/ReplayFile.h"
#include "server/web/ReplayVerifier.h"
#include "tests/fixtures/EventRun.h"
#include "tests/support/TempDir.h"

namespace {

struct Recorded {
  Recorded() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): before any engine or thread reads it
    setenv("CORVANTEL_DATA_DIR", dir.str().c_str(), 1);
    std::string error;
    auto run = testing_support::RecordEventRun("bench", "race", error);
    engine::Http::Shutdown();
    if (!run) throw std::runtime_error("no run recorded: " + error);
    entry = std::move(*run);
    const auto file = game::ReplayFile::Decode(entry.replay, error);
    if (!file) throw std::runtime_error("the recorded replay: " + error);
    driveSeconds = file->Seconds();
  }
  testing_support::TempDir dir;
  game::EventEntry entry;
  double driveSeconds = 0.0;
};

const Recorded& Run() {
  static const Recorded recorded;
  return recorded;
}

void BM_VerifyRecordedRun(benchmark::State& state) {
  const Recorded& run = Run();
  server::VerifyLimits limits;
  limits.wall = std::chrono::seconds(600);
  limits.cpuSeconds = 600;
  double cpu = 0.0;
  double wall = 0.0;
  double peak = 0.0;
  for (auto _ : state) {
    const server::VerifyOutcome outcome =
        server::RunVerification(CORVANTEL_GAME_BINARY, run.entry.replay, run.entry.eventId, limits);
    if (outcome.status != server::VerifyOutcome::Status::kFinished ||
        outcome.line != run.entry.ClaimLine()) {
      state.SkipWithError(("did not reproduce: " + outcome.line + " " + outcome.reason).c_str());
      return;
    }
    cpu += outcome.cpuSeconds;
    wall += outcome.wallSeconds;
    peak = std::max(peak, static_cast<double>(outcome.peakRssBytes) / (1024.0 * 1024.0));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / n;
  state.counters["wall_s"] = wall / n;
  state.counters["replays_per_s_per_core"] = n / cpu;
  state.counters["peak_rss_mb"] = peak;
  state.counters["drive_s"] = run.driveSeconds;
  state.counters["frames"] = static_cast<double>(run.entry.finishFrame + 1);
  state.SetLabel(run.entry.ClaimLine());
}
BENCHMARK(BM_VerifyRecordedRun)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
