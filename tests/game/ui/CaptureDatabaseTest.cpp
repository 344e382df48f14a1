/*
 * Checks the code that photographs each car of a store catalog into its own picture file, and the
 * component that writes the view on a key press or on request. The fixture swaps the view writer
 * for one that saves the names of the models in the scene and records the path, the names and the
 * frame of each call. The catalog tests build cars from tiny prefabs, step the engine until the
 * capture reports that it has finished, then compare the records with the disk. Output goes below
 * a temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/SellingCar.h"
#include "game/ui/CaptureDatabase.h"
#include "game/ui/TransparencyCaptureToFile.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Marks the objects a catalog model builds.
class Model : public engine::Component {};

// The view writer stands in for the renderer: each "picture" is the names of the car models in
// the scene when it is taken, so a file tells which car it shows.
class CaptureDatabaseTest : public testing_support::EngineTest {
 protected:
  CaptureDatabaseTest() {
    // The writer is static and captures this fixture, so it must be reset in the destructor;
    // otherwise a later capture would call into a destroyed object.
    game::TransparencyCaptureToFile::SetViewWriter([this](const std::string& file, std::string&) {
      std::string shown;
      for (const Model* model : engine::FindObjectsOfType<Model>()) {
        shown += model->gameObject().name + ";";
      }
      std::ofstream(file) << shown;
      // The frame number lets a test measure the gap between two pictures.
      writes.push_back({file, shown, engine::Time::frameCount()});
      return true;
    });
  }
  ~CaptureDatabaseTest() override { game::TransparencyCaptureToFile::ResetForTests(); }

  static engine::Prefab ModelNamed(const std::string& name) {
    // The name is captured by value because the lambda runs when the prefab is built, long after
    // the reference parameter has gone.
    return engine::Prefab{name, [name](engine::Transform* parent) -> engine::GameObject& {
                            engine::GameObject& root = engine::GameObject::Create(name, parent);
                            root.AddComponent<Model>();
                            return root;
                          }};
  }
  static game::SellingCar Car(const std::string& name, const std::string& model) {
    game::SellingCar car;
    car.name = name;
    car.model = ModelNamed(model);
    return car;
  }
  // Fills the fields before the caller steps the engine. The icons/new folders are deliberately
  // not created here: an ofstream makes no directories, so a picture lands there only if the
  // capture made them.
  game::CaptureDatabase& StartCapture(std::vector<game::SellingCar> cars) {
    auto catalog = std::make_shared<game::GameStoreScriptable>();
    catalog->cars = std::move(cars);
    auto& capture = engine::GameObject::Create("Capture").AddComponent<game::CaptureDatabase>();
    capture.store = catalog;
    capture.folder = (fs::path(dir.str()) / "icons" / "new").string();
    return capture;
  }
  void RunUntilFinished(const game::CaptureDatabase& capture) {
    // The 200-frame limit turns a capture that never ends into a failure instead of a hang. The
    // assertion leaves only this helper, so the calling test carries on after it.
    for (int frame = 0; frame < 200 && !capture.finished(); ++frame)
      Step();
    ASSERT_TRUE(capture.finished());
  }
  // A file that can't be opened reads as an empty string.
  static std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  struct Write {
    std::string file;
    std::string shown;
    std::int64_t frame = 0;
  };
  testing_support::TempDir dir;
  std::vector<Write> writes;
};

TEST_F(CaptureDatabaseTest, EveryCarIsPhotographedAloneUnderItsNameInAFolderMadeForIt) {
  game::CaptureDatabase& capture =
      StartCapture({Car("Vento", "VentoModel"), Car("Tempesta", "TempestaModel")});
  RunUntilFinished(capture);
  ASSERT_EQ(writes.size(), 2U);
  const fs::path folder = fs::path(dir.str()) / "icons" / "new";
  EXPECT_EQ(writes[0].file, (folder / "Vento.png").string());
  EXPECT_EQ(writes[0].shown, "VentoModel;") << "only the car being photographed";
  EXPECT_EQ(writes[1].shown, "TempestaModel;") << "the one before is gone";
  EXPECT_GE(writes[1].frame - writes[0].frame, 4) << "settle, destroy and wait between cars";
  EXPECT_EQ(capture.written(), 2);
  // The last model may outlive the finished flag by a moment, so the scene is counted three frames
  // later.
  Step(3);
  EXPECT_EQ(engine::FindObjectsOfType<Model>().size(), 0U) << "the last car is destroyed too";
}

TEST_F(CaptureDatabaseTest, AnEmptyCatalogWritesNothingAndCarsOfOneNameShareAFile) {
  game::CaptureDatabase& empty = StartCapture({});
  RunUntilFinished(empty);
  EXPECT_TRUE(writes.empty());
  EXPECT_FALSE(fs::exists(fs::path(dir.str()) / "icons")) << "not even the folder";

  game::CaptureDatabase& twins = StartCapture({Car("Gemeo", "First"), Car("Gemeo", "Second")});
  RunUntilFinished(twins);
  // The empty catalog added no records, so the twins' pictures are entries 0 and 1.
  ASSERT_EQ(writes.size(), 2U);
  EXPECT_EQ(writes[0].file, writes[1].file);
  // Opening the same path again truncates it, so the text is "Second;" and not "First;Second;".
  EXPECT_EQ(Text(writes[1].file), "Second;") << "the second picture remains";
}

TEST_F(CaptureDatabaseTest, NamesThatAreNotPlainFileNamesAreRefusedAndTheRestGoOn) {
  // Three ways to fail: a parent path, a subfolder and an empty name. Each logs one refusal, and
  // written() counts only the fourth car.
  game::CaptureDatabase& capture =
      StartCapture({Car("../escape", "A"), Car("sub/dir", "B"), Car("", "C"), Car("Trovao", "D")});
  RunUntilFinished(capture);
  ASSERT_EQ(writes.size(), 1U);
  EXPECT_EQ(fs::path(writes[0].file).filename(), "Trovao.png");
  EXPECT_EQ(log().Count("not a plain file name"), 3);
  EXPECT_EQ(capture.written(), 1);
}

TEST_F(CaptureDatabaseTest, TheCKeyAndCaptureWriteAtTheEndOfTheFrame) {
  const fs::path cwd = fs::current_path();
  // The camera writes to a relative path, so the test moves into the temporary directory. The
  // working directory belongs to the whole process and has to be put back before that directory is
  // removed.
  fs::current_path(dir.str());
  auto& camera =
      engine::GameObject::Create("Camera").AddComponent<game::TransparencyCaptureToFile>();
  Step();
  engine::Input::Script().PressKey(engine::KeyCode::kC);
  Step();
  ASSERT_EQ(writes.size(), 1U);
  EXPECT_EQ(writes[0].file, "capture.png");
  EXPECT_TRUE(fs::exists(fs::path(dir.str()) / "capture.png"));

  camera.capture("shots/one");  // a folder inside the name is refused
  camera.folder = "shots";
  camera.capture("one");
  EXPECT_EQ(writes.size(), 1U) << "not before the end of the frame";
  Step();
  // Two requests were made but only one record was added, so the refused name was dropped and not
  // merely delayed.
  ASSERT_EQ(writes.size(), 2U);
  EXPECT_EQ(writes[1].file, (fs::path("shots") / "one.png").string());
  fs::current_path(cwd);

  game::TransparencyCaptureToFile::ResetForTests();  // a headless run: no renderer
  camera.capture("two");
  Step();
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "No renderer to capture the view"));
}

}  // namespace
