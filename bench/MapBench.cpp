#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLineRenderer.h"
#include "engine/ui/UiMesh.h"
#include "game/navigation/BlipPoint.h"

namespace {

// The route line's mesh, asked for every frame the minimap is drawn, for a route of N points
// zig-zagging across a 2 km city: range(1) = 0 with the same route each frame (the line keeps
// its mesh), 1 with a point moved each frame (the mesh built again, the cost of every frame
// before the line kept it).
void BM_RouteLineMesh(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::RectTransform& rect =
      engine::RectTransform::CreateChild("Route", canvas.transform(), {}, {1024, 1024});
  auto& line = rect.gameObject().AddComponent<engine::UiLineRenderer>();
  line.offset() = {0.512F, 0.512F};
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    const float x = -1000.0F + 2000.0F * static_cast<float>(i) / static_cast<float>(count);
    line.points().push_back({x, 0.0F, (i % 2 == 0 ? 100.0F : -100.0F)});
  }
  const bool changing = state.range(1) != 0;
  float wobble = 0.0F;
  for (auto _ : state) {
    if (changing) line.points().back().y = (wobble += 1.0F);
    const engine::UiMesh mesh = line.BuildMesh();
    benchmark::DoNotOptimize(mesh.triangleCount());
  }
  state.counters["points"] = static_cast<double>(count);
  state.counters["changing"] = changing ? 1 : 0;
}

// A frame of a city with N places, each checking its box against the physics world after the
// updates, and one car driving through them.
void BM_FrameWithPlaces(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    const int row = i / 40;  // places on a 40-wide grid, 50 m apart
    engine::GameObject& zone = engine::GameObject::Create("Place");
    zone.transform().SetPosition({-950.0F + 50.0F * static_cast<float>(i % 40), 0.0F,
                                  -950.0F + 50.0F * static_cast<float>(row)});
    zone.transform().SetLocalScale({20.0F, 6.0F, 20.0F});
    zone.AddComponent<game::BlipPoint>().interactors = 1 << 3;
  }
  engine::GameObject& car = engine::GameObject::Create("Car");
  car.layer() = 3;
  car.AddComponent<engine::BoxCollider>().size = {2.0F, 1.5F, 4.5F};
  engine.Step();
  float x = -950.0F;
  for (auto _ : state) {
    x = x > 950.0F ? -950.0F : x + 1.0F;
    car.transform().SetPosition({x, 0.75F, -950.0F});
    engine.Step();
  }
  state.counters["places"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_RouteLineMesh)->ArgsProduct({{100, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPlaces)->Arg(10)->Arg(200)->Arg(1600)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
