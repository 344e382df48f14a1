// Frames of the TestDrive view (scene and HUD) with 20 kit cars at 1280x720 on the software GL
// of this machine, and a field of 5,000 static props to show that instancing keeps the draw calls
// down. Set CORVANTEL_BENCH_PNG_DIR to get a picture of each scene.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/OffscreenGl.h"
#include "content/BuildList.h"
#include "content/meshes/Primitives.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Transform.h"
#include "engine/gl/PngFile.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/UiRenderer.h"
#include "engine/gl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "kit/StandardCar.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Window and target shared by the cases; no window when there is no GL context.
using Gl = bench::OffscreenGl;
Gl& SharedGl() {
  return bench::SharedOffscreenGl(kWidth, kHeight);
}

// Position, angles and scale are in the space of `parent`, so a part follows the car body or wheel
// it hangs on.
void Visual(engine::Transform& parent, const std::shared_ptr<engine::Mesh>& mesh,
            const std::shared_ptr<engine::Material>& material, Vector3 position, Vector3 scale,
            Vector3 euler = Vector3::Zero()) {
  GameObject& object = GameObject::Create("Visual", &parent);
  object.transform().SetLocalPosition(position);
  object.transform().SetLocalEulerAngles(euler);
  object.transform().SetLocalScale(scale);
  object.AddComponent<engine::MeshFilter>().sharedMesh() = mesh;
  object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
}

// Every call makes a new material, so sharing is up to the caller: AddCars calls it once per paint
// and hands the same pointer to all cars, which leaves equal parts with equal mesh and material.
std::shared_ptr<engine::Material> Paint(Color color, float reflex = 0.0F) {
  auto m = std::make_shared<engine::Material>();
  m->SetColor(color);
  if (reflex > 0.0F) m->SetFloat("_Reflex", reflex);
  return m;
}

// Kit cars dressed like the scene's own car (shell, cabin, lamps, tyres), on the road ahead of
// the player's car (`start`) where the chase camera sees them.
void AddCars(int count, Vector3 start) {
  const auto cube = content::CubeMesh();
  const auto cylinder = content::CylinderMesh(20);
  const auto glass = Paint({0.1F, 0.12F, 0.16F, 1}, 0.8F);
  const auto tyre = Paint({0.06F, 0.06F, 0.06F, 1});
  const auto lamps = Paint({1, 0.95F, 0.8F, 1});
  const std::vector<std::shared_ptr<engine::Material>> bodies{
      Paint({0.1F, 0.3F, 0.8F, 1}, 0.5F), Paint({0.9F, 0.8F, 0.1F, 1}, 0.5F),
      Paint({0.15F, 0.6F, 0.2F, 1}, 0.5F), Paint({0.9F, 0.9F, 0.9F, 1}, 0.5F)};
  const engine::Prefab car = kit::StandardCarPrefab();
  for (int i = 0; i < count; ++i) {
    // Three lanes 3.5 m apart and rows 7 m apart, the first 12 m ahead. For i = 7 the lane is 7 %
    // 3 - 1 = 0 and the row 2, so that car stands in the middle lane, 26 m ahead. With 19 cars the
    // last one is alone in row 6, 54 m ahead.
    const float x = start.x + static_cast<float>(i % 3 - 1) * 3.5F;
    const int row = i / 3;
    const float z = start.z + 12.0F + static_cast<float>(row) * 7.0F;
    GameObject& root = engine::Instantiate(car, {x, start.y, z}, engine::Quaternion::Identity());
    // The dressing goes on the prefab's "Body" child if there is one, else on the root; the
    // offsets below count from whichever was found.
    engine::Transform* shell = root.transform().Find("Body");
    engine::Transform& body = shell != nullptr ? *shell : root.transform();
    Visual(body, cube, bodies[static_cast<std::size_t>(i) % bodies.size()], Vector3::Zero(),
           {1.8F, 0.6F, 4.2F});
    Visual(body, cube, glass, {0, 0.5F, -0.3F}, {1.6F, 0.5F, 2.0F});
    for (const float lx : {-0.6F, 0.6F}) {
      Visual(body, cube, lamps, {lx, 0.05F, 2.1F}, {0.4F, 0.15F, 0.05F});
    }
    for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
      engine::Transform* model = root.transform().Find(std::string(wheel) + "/Model");
      if (model == nullptr) continue;
      // The 90 degree roll turns the cylinder's own y axis onto the parent's x axis, so the 0.28
      // scale runs across the wheel and the two 0.7 scales span its round face.
      Visual(*model, cylinder, tyre, Vector3::Zero(), {0.7F, 0.28F, 0.7F}, {0, 0, 90});
    }
  }
}

// Reading the target back is costly, so both cases call this before their timed loop. Without the
// variable it returns before a pixel is read.
void SavePicture(const std::string& name) {
  const char* dir = std::getenv("CORVANTEL_BENCH_PNG_DIR");
  if (dir == nullptr) return;
  std::string error;
  engine::gl::SavePng(std::string(dir) + "/" + name + ".png", kWidth, kHeight,
                      SharedGl().target->ReadPixels(), error);
}

// One frame: the engine's step (scripts, physics of every car) then the scene drawn and
// finished, since a software renderer does its work when the frame is completed.
void Frame(engine::Engine& engine, engine::gl::SceneRenderer& renderer, double& cpuMs,
           double& stepMs, engine::gl::UiRenderer* ui = nullptr) {
  const auto t0 = std::chrono::steady_clock::now();
  // The step is 1/60 s however long the frame really takes, so each frame simulates the same span
  // and runs on different machines can be compared.
  engine.Step(1.0 / 60.0);
  const auto t1 = std::chrono::steady_clock::now();
  renderer.Render(SharedGl().target->framebuffer(), kWidth, kHeight);
  // The HUD shares the scene's framebuffer and has to be drawn second to lie on top.
  if (ui != nullptr) ui->Render(SharedGl().target->framebuffer(), kWidth, kHeight);
  glFinish();
  // Both totals are added to, never set, so the callers zero them after warming up. The HUD's
  // drawing and the wait in glFinish are in neither total; they show only in the frame rate.
  stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
  cpuMs += renderer.stats().cpuMilliseconds;
}

// kIsRate divides the frame count by the measured time. The two times are means (600 ms over 300
// frames gives 2 ms), while the draw, triangle and instance counts are read once, after the loop.
void Report(benchmark::State& state, const engine::gl::SceneRenderer& renderer, double cpuMs,
            double stepMs) {
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
  state.counters["instances"] = renderer.stats().instances;
  state.counters["renderCallMs"] = cpuMs / frames;
  state.counters["engineStepMs"] = stepMs / frames;
}

void BM_TestDriveTwentyCars(benchmark::State& state) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  engine::Log::SetStderr(false);
  engine::Platform::qualityLevel() = static_cast<int>(state.range(0));
  engine::Engine engine;
  // The engine has to exist first, since the scenes are registered with the current one, and the
  // list has to be filled before a scene is loaded from it by name.
  content::RegisterBuildList();
  engine.LoadFirstScene("TestDrive");
  // Used when no component sits on an object named PlayerCar. Otherwise the rows are counted from
  // that car's position, raised by 0.1 so the new cars start slightly above its height.
  Vector3 start{0.0F, 0.1F, -200.0F};
  for (engine::Component* c : engine.AllComponents()) {
    if (c->gameObject().name == "PlayerCar") {
      start = c->gameObject().transform().position() + Vector3{0.0F, 0.1F, 0.0F};
      break;
    }
  }
  AddCars(19, start);  // and the scene's own car
  engine::gl::SceneRenderer renderer;
  engine::gl::UiRenderer ui;  // the scene's HUD: speed, signs, key help
  std::string error;
  if (!renderer.Initialize(error) || !ui.Initialize(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpuMs = 0.0;
  double stepMs = 0.0;
  // 90 steps of 1/60 s are 1.5 s of simulated time, run outside the timer. The totals are zeroed
  // afterwards, or Report would spread these frames over the measured ones.
  for (int i = 0; i < 90; ++i)
    Frame(engine, renderer, cpuMs, stepMs, &ui);  // cars settle
  SavePicture("testdrive-q" + std::to_string(state.range(0)));
  cpuMs = 0.0;
  stepMs = 0.0;
  for (auto _ : state)
    Frame(engine, renderer, cpuMs, stepMs, &ui);
  Report(state, renderer, cpuMs, stepMs);
  // Report has stored the scene's count under this name; the sum with the HUD replaces it, and the
  // two shares get counters of their own.
  state.counters["drawCalls"] = renderer.stats().drawCalls + ui.stats().drawCalls;
  state.counters["sceneDrawCalls"] = renderer.stats().drawCalls;
  state.counters["uiDrawCalls"] = ui.stats().drawCalls;
}

// Props of four meshes and eight paints over a 2 km square, seen from a tower at its centre.
void BM_FiveThousandStaticProps(benchmark::State& state) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  engine::Log::SetStderr(false);
  engine::Platform::qualityLevel() = 2;
  engine::Engine engine;
  const std::vector<std::shared_ptr<engine::Mesh>> meshes{
      content::CubeMesh(), content::CylinderMesh(12), content::CubeMesh(),
      content::CylinderMesh(6)};
  std::vector<std::shared_ptr<engine::Material>> paints;
  for (int i = 0; i < 8; ++i)
    paints.push_back(Paint(Color::HSVToRGB(i / 8.0F, 0.5F, 0.85F)));
  GameObject& ground = GameObject::Create("Ground");
  ground.AddComponent<engine::MeshFilter>().sharedMesh() = content::PlaneMesh(2000.0F, 100.0F);
  ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(Paint({0.4F, 0.5F, 0.35F, 1}));
  const int props = static_cast<int>(state.range(0));
  // The smallest square grid that holds all props: the root of 5,000 is 70.7, so 71 a side, about
  // 28 m apart. The last row then holds only 30.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(props))));
  for (int i = 0; i < props; ++i) {
    const int row = i / side;
    const float x = (static_cast<float>(i % side) / static_cast<float>(side) - 0.5F) * 2000.0F;
    const float z = (static_cast<float>(row) / static_cast<float>(side) - 0.5F) * 2000.0F;
    const float h = 2.0F + static_cast<float>(i % 7) * 3.0F;
    GameObject& prop = GameObject::Create("Prop");
    prop.transform().SetPosition({x, h / 2, z});
    prop.transform().SetLocalScale({4, h, 4});
    // As 4 divides 8, each paint always meets the same mesh: i = 5 and i = 13 both take mesh 1 and
    // paint 5. That gives 8 pairs of mesh and paint rather than 32.
    prop.AddComponent<engine::MeshFilter>().sharedMesh() = meshes[static_cast<std::size_t>(i) % 4];
    prop.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
        paints[static_cast<std::size_t>(i) % paints.size()]);
  }
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.shadows = engine::LightShadows::kSoft;
  GameObject& eye = GameObject::Create("Camera");
  eye.transform().SetPosition({0, 120, -300});
  eye.transform().LookAt({0, 0, 100});
  // The farthest row, at z of about 972, lies some 1,250 m deep along the view direction, so this
  // distance still takes it in.
  eye.AddComponent<engine::Camera>().farClipPlane = 1500.0F;

  engine::gl::SceneRenderer renderer;
  std::string error;
  if (!renderer.Initialize(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpuMs = 0.0;
  double stepMs = 0.0;
  // One untimed frame keeps first-use work out of the figures; the props have no bodies that would
  // need time to settle.
  Frame(engine, renderer, cpuMs, stepMs);
  SavePicture("props");
  cpuMs = 0.0;
  stepMs = 0.0;
  for (auto _ : state)
    Frame(engine, renderer, cpuMs, stepMs);
  Report(state, renderer, cpuMs, stepMs);
  state.counters["props"] = props;
}

// Culling: props 12 m apart over a square that grows with their number, the camera on the
// street at one corner looking along it (the same few hundred in view whatever the total).
// Static props come out of the grid; the same props left moving are each tested every frame,
// the reference in the same run. renderCallMs is the CPU of the render call.
void BM_PropsCulling(benchmark::State& state) {
  if (!SharedGl().window) {
    state.SkipWithError(("no GL context: " + SharedGl().error).c_str());
    return;
  }
  engine::Log::SetStderr(false);
  engine::Platform::qualityLevel() = 2;
  engine::Engine engine;
  const auto cube = content::CubeMesh();
  const auto paint = Paint({0.7F, 0.5F, 0.4F, 1});
  const int props = static_cast<int>(state.range(0));
  const bool isStatic = state.range(1) != 0;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(props))));
  for (int i = 0; i < props; ++i) {
    GameObject& prop = GameObject::Create("Prop");
    prop.transform().SetPosition(
        {static_cast<float>(i % side) * 12.0F, 2.0F, static_cast<float>(i / side) * 12.0F});
    prop.transform().SetLocalScale({3, 4, 3});
    prop.AddComponent<engine::MeshFilter>().sharedMesh() = cube;
    auto& renderer = prop.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(paint);
    renderer.SetStatic(isStatic);
  }
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.shadows = engine::LightShadows::kSoft;
  GameObject& eye = GameObject::Create("Camera");
  eye.transform().SetPosition({-20, 6, -20});
  eye.transform().LookAt({40, 0, 60});
  eye.AddComponent<engine::Camera>().farClipPlane = 150.0F;
  engine::gl::SceneRenderer renderer;
  std::string error;
  if (!renderer.Initialize(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpuMs = 0.0;
  double stepMs = 0.0;
  Frame(engine, renderer, cpuMs, stepMs);
  cpuMs = 0.0;
  stepMs = 0.0;
  for (auto _ : state)
    Frame(engine, renderer, cpuMs, stepMs);
  Report(state, renderer, cpuMs, stepMs);
  state.counters["props"] = props;
  state.counters["static"] = isStatic ? 1 : 0;
}

}  // namespace

// Real time: the software rasteriser works on its own threads, the main thread mostly waits.
BENCHMARK(BM_TestDriveTwentyCars)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(BM_FiveThousandStaticProps)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

BENCHMARK(BM_PropsCulling)
    ->ArgNames({"props", "static"})
    ->ArgsProduct({{1000, 5000, 20000, 80000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

BENCHMARK_MAIN();
