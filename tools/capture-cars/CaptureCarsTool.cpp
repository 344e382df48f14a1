/*
 * Photographs the catalog's cars by running the game engine without a visible window and turns the
 * outcome into an exit code. Run checks the arguments, redirects the data directory to a scratch
 * folder, opens an offscreen renderer, and registers a view writer and a scene builder before it
 * loads the scene. It then steps frames until the capture component, handed back through
 * CaptureScene, reports that it has finished. The view writer frames the car named by each output
 * file and then saves the picture. Without CORVANTEL_HAS_DESKTOP, only the argument checks are
 * compiled and a valid call ends in failure.
 */
#include "tools/capture-cars/CaptureCarsTool.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/cars/StoreCatalog.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/store/GameStoreScriptable.h"
#include "game/ui/CaptureDatabase.h"
#include "game/ui/TransparencyCaptureToFile.h"

#if defined(CORVANTEL_HAS_DESKTOP)
#include "engine/gl/DesktopModule.h"
#include "engine/gl/Window.h"
#include "services/TransparentCapture.h"
#endif

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSceneName = "CarCapture";
// A long run of frames without the catalog finishing means something is stuck.
constexpr int kFrameLimit = 100000;

int BadArguments(const std::string& why) {
  std::fprintf(stderr, "corvantel-capture-cars: %s\n%s", why.c_str(), CaptureCarsTool::Usage());
  return 2;
}

// Returns the exit code so callers can return it directly. The checks after the frame loop ignore
// it, because code is already 1 there.
int Failed(const std::string& why) {
  std::fprintf(stderr, "corvantel-capture-cars: %s\n", why.c_str());
  return 1;
}

// A fresh data directory for the run: the cars are shown as their models configure them, never
// with the customisation a player saved on this machine.
struct ScratchData {
  // mkdtemp replaces the X's in place, so it needs a writable buffer. On failure path stays empty,
  // which Run tests before going on.
  ScratchData() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = (base / "corvantel-capture-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  // Uses the error_code overload so that a failed removal does not throw out of the destructor.
  ~ScratchData() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;
  std::string path;
};

// Shared by Run and the scene builder: catalog and folder go in, capture comes out. The pointer
// does not own the component and stays null until the scene has been built.
struct CaptureScene {
  std::shared_ptr<const game::GameStoreScriptable> catalog;
  std::string folder;
  game::CaptureDatabase* capture = nullptr;
};

constexpr engine::Vector3 kLookAt{0.0F, 0.6F, 0.0F};
constexpr engine::Vector3 kCameraOffset{4.3F, 1.4F, 5.3F};  // frames a car of kFramedLength
constexpr float kFramedLength = 4.4F;                       // m

// Backs the camera off for a long car and closes in on a short one, so every picture shows the
// whole car at about the same size.
void FrameCar(const content::CarFactory& factory, const std::string& file) {
  engine::Camera* view = engine::Camera::main();
  if (view == nullptr) return;
  // The file name is the only link back to the car: "out/name.png" gives "name". When no model has
  // that name, the camera stays where the previous picture left it.
  const std::string name = std::filesystem::path(file).stem().string();
  for (const content::CarModel& model : factory.models()) {
    if (model.name != name) continue;
    // A 5.5 m car gives 1.25 and moves the camera from about 7.0 m to 8.7 m away. A 3 m car gives
    // 0.68, which is raised to 0.85. The limits take effect below 3.74 m and above 5.72 m.
    const float scale = std::clamp(model.length / kFramedLength, 0.85F, 1.3F);
    // Scaling the offset keeps its direction, so cars of different lengths are seen from the same
    // angle. The position is set first because LookAt depends on it.
    view->transform().SetPosition(kLookAt + kCameraOffset * scale);
    view->transform().LookAt(kLookAt);
    return;
  }
}

// The studio: an invisible floor the cars stand on, a key light from the front left, and a
// camera looking at the car's front three-quarters from slightly above, its background left
// transparent by the capture.
void BuildCaptureScene(CaptureScene& setup) {
  using engine::GameObject;
  GameObject& floor = GameObject::Create("Floor");
  auto& ground = floor.AddComponent<engine::BoxCollider>();
  ground.size = engine::Vector3{40.0F, 1.0F, 40.0F};
  // The box is 1 high, so a centre at -0.5 puts its top face at y = 0.
  ground.center = engine::Vector3{0.0F, -0.5F, 0.0F};

  GameObject& sun = GameObject::Create("Key light");
  sun.transform().SetRotation(engine::Quaternion::Euler(40.0F, 150.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.2F;
  light.shadows = engine::LightShadows::kNone;

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 30.0F;
  camera.clearFlags = engine::CameraClearFlags::kSolidColor;
  camera.backgroundColor = engine::Color{0.0F, 0.0F, 0.0F, 0.0F};
  cameraObject.transform().SetPosition(kLookAt + kCameraOffset);
  cameraObject.transform().LookAt(kLookAt);

  auto& capture = GameObject::Create("Capture").AddComponent<game::CaptureDatabase>();
  capture.store = setup.catalog;
  capture.folder = setup.folder;
  // Run's frame loop polls this pointer and does not step at all while it is null.
  setup.capture = &capture;
}

}  // namespace

const char* CaptureCarsTool::Usage() {
  return "usage: corvantel-capture-cars DIR\n"
         "  Renders every car of the store catalog offscreen on a transparent background and\n"
         "  writes each as DIR/<car name>.png (384 x 256). DIR is created when missing.\n"
         "  --help   this text\n";
}

int CaptureCarsTool::Run(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage(), stdout);
      return 0;
    }
    // The size test lets a lone "-" through as a folder name. Arguments are read in order, so an
    // unknown option before --help is reported instead of showing the help.
    if (arg.size() > 1 && arg[0] == '-') return BadArguments("unknown option '" + arg + "'");
    positional.push_back(arg);
  }
  if (positional.empty()) return BadArguments("give the folder for the pictures");
  if (positional.size() > 1)
    return BadArguments("give one folder, not " + std::to_string(positional.size()) + " arguments");
  const std::string& dir = positional[0];
  if (dir.empty()) return BadArguments("the folder name is empty");
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    return BadArguments("'" + dir + "' exists and is not a folder");
  }

#if !defined(CORVANTEL_HAS_DESKTOP)
  return Failed("this build has no renderer; build with the desktop renderer to capture cars");
#else
  // A folder that already exists is not an error here, so a run can be repeated into the same one.
  fs::create_directories(dir, ec);
  if (ec) return Failed("cannot make the folder '" + dir + "': " + ec.message());

  // Declared outside the try block so that the folder outlives the engine and is removed on every
  // return path.
  const ScratchData scratch;
  if (scratch.path.empty()) return Failed("cannot make a scratch data folder");
  // Set before the engine is constructed, and the final 1 overwrites a value inherited from the
  // shell.
  setenv("CORVANTEL_DATA_DIR", scratch.path.c_str(), 1);

  int code = 1;
  try {
    engine::Engine engine;
    engine::Platform::screen().width = kWidth;  // the camera's aspect
    engine::Platform::screen().height = kHeight;
    auto& desktop = engine.Module<engine::gl::DesktopModule>();
    engine::gl::WindowOptions offscreen;
    offscreen.title = "Corvantel capture";
    offscreen.width = kWidth;
    offscreen.height = kHeight;
    offscreen.hidden = true;
    offscreen.vsync = false;
    offscreen.videoDriver = "offscreen";
    std::string error;
    if (!desktop.Open(offscreen, error)) return Failed("no offscreen renderer: " + error);
    desktop.renderEnabled() = false;  // the capture draws its own picture

    services::TransparentCapture camera(*desktop.scene());
    const auto factory = std::make_shared<const content::CarFactory>();
    // The writer holds references to two locals of this block, so it has to be cleared before they
    // go out of use.
    game::TransparencyCaptureToFile::SetViewWriter(
        [&camera, &factory](const std::string& file, std::string& why) {
          FrameCar(*factory, file);
          engine::Camera* view = engine::Camera::main();
          if (view == nullptr) {
            why = "the capture scene has no main camera";
            return false;
          }
          return camera.CaptureToPng(*view, kWidth, kHeight, file, why);
        });

    CaptureScene setup;
    setup.catalog = content::LoadStoreCatalog(factory);
    setup.folder = dir;
    engine::SceneManager::AddToBuild(
        kSceneName, [&setup](engine::Scene& /*scene*/) { BuildCaptureScene(setup); });
    engine.LoadFirstScene(kSceneName);
    int frames = 0;
    // The frame limit turns a capture that never finishes into a reported failure instead of an
    // endless loop.
    while (setup.capture != nullptr && !setup.capture->finished() && frames < kFrameLimit) {
      engine.Step();
      ++frames;
    }
    const int cars = static_cast<int>(setup.catalog->cars.size());
    const int written = setup.capture != nullptr ? setup.capture->written() : 0;
    // Completion is tested first, since the count of an unfinished run is only partial. With 12
    // cars and 10 pictures, a finished run reports "2 of 12" and keeps exit code 1.
    if (setup.capture == nullptr || !setup.capture->finished()) {
      Failed("the capture did not finish in " + std::to_string(frames) + " frames");
    } else if (written < cars) {
      Failed(std::to_string(cars - written) + " of " + std::to_string(cars) +
             " pictures not written (see the log above)");
    } else {
      std::printf("corvantel-capture-cars: %d pictures of %d cars in %s\n", written, cars,
                  dir.c_str());
      code = 0;
    }
    game::TransparencyCaptureToFile::SetViewWriter({});
  } catch (const std::exception& e) {
    // Unwinding has already destroyed the objects the writer refers to, so it is dropped here
    // before anything can call it again.
    game::TransparencyCaptureToFile::SetViewWriter({});
    return Failed(e.what());
  }
  return code;
#endif
}

}  // namespace tools
