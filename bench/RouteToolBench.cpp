// corvantel-route on a graph of a million waypoints (a 1000 x 1000 road grid, two-way
// streets, about four links a waypoint): the time from start to the printed route and the
// peak memory of the process, for this build's tool and, when CORVANTEL_ROUTE_REFERENCE names
// another build's binary, for that one in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kSide = 1000;
constexpr float kStep = 12.0F;

const std::string& GraphFile() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "corvantel-route-bench-1m.json").string();
    if (std::filesystem::exists(file)) return file;
    std::ofstream out(file + ".tmp");
    out << R"({"points": [)";
    for (int z = 0; z < kSide; ++z) {
      for (int x = 0; x < kSide; ++x) {
        const int i = z * kSide + x;
        out << (i == 0 ? "" : ",") << R"({"position": [)" << static_cast<float>(x) * kStep
            << ", 0, " << static_cast<float>(z) * kStep << R"(], "weight": )" << (i % 3)
            << R"(, "neighbours": [)";
        bool first = true;
        const auto link = [&](int to) {
          out << (first ? "" : ",") << to;
          first = false;
        };
        if (x + 1 < kSide) link(i + 1);
        if (x > 0) link(i - 1);
        if (z + 1 < kSide) link(i + kSide);
        if (z > 0) link(i - kSide);
        out << "]}";
      }
    }
    out << "]}";
    out.close();
    std::filesystem::rename(file + ".tmp", file);
    return file;
  }();
  return path;
}

// Runs the tool once; wall seconds and peak resident megabytes of the child.
bool RunTool(const std::string& binary, double& seconds, double& peakMb) {
  const std::string far = std::to_string(static_cast<float>(kSide - 1) * kStep);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    const std::string to = far + ",0," + far;
    execl(binary.c_str(), binary.c_str(), GraphFile().c_str(), "--from", "0,0,0", "--to",
          to.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const std::string& binary) {
  GraphFile();
  double peak = 0.0;
  for (auto _ : state) {
    double seconds = 0.0;
    if (!RunTool(binary, seconds, peak)) {
      state.SkipWithError(("the tool failed: " + binary).c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["peakMB"] = peak;
  state.counters["nodes"] = static_cast<double>(kSide) * kSide;
}

void BM_RouteToolMillionNodes(benchmark::State& state) {
  Measure(state, CORVANTEL_ROUTE_BINARY);
}

void BM_RouteToolMillionNodesReference(benchmark::State& state) {
  const char* reference = std::getenv("CORVANTEL_ROUTE_REFERENCE");
  if (reference == nullptr || *reference == '\0') {
    state.SkipWithError("set CORVANTEL_ROUTE_REFERENCE to another build's corvantel-route");
    return;
  }
  Measure(state, reference);
}

}  // namespace

BENCHMARK(BM_RouteToolMillionNodes)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteToolMillionNodesReference)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
