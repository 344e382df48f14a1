/*
 * Plays the life of the save component across starts of the app, using real files in the test's
 * data directory. With no files yet, creation writes a starting set and raises no load event; with
 * files present, it reads them and raises the event a second later; a failed read is logged and
 * raises none. The records are reached through statics that outlive the component, so tests that
 * imitate a new start must clear them as well as restart the engine. File reads wait for queued
 * writes, which is why they can directly follow a save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Objects.h"
#include "engine/core/Record.h"
#include "engine/core/SceneManager.h"
#include "game/data/Car.h"
#include "game/data/Economy.h"
#include "game/data/Files.h"
#include "game/data/Garage.h"
#include "game/data/Save.h"
#include "game/data/User.h"
#include "tests/game/data/SaveFixture.h"

namespace game_data_tests {
namespace {

using game::Economy;
using game::Files;
using game::Garage;
using game::Save;
using game::User;

class SaveManagerTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // The base SetUp clears the file statics first; this then fixes the device whose first five
    // characters, 5be0c, form the key.
    SwitchDevice("5be0c2d94f1a");
  }

  // A first run on this device, then a fresh engine as the next start of the app would be.
  void FirstRunThenRestart() {
    CreateSave();
    // The queued first-run files must be on disk before the restart. Clearing the statics
    // afterwards ensures that values seen later were read from those files and are not left over
    // in memory.
    Files::Flush();
    Save::ResetForTests();
    Restart();
    loadEvents = 0;
  }
};

TEST_F(SaveManagerTest, FirstRunWritesTheStartingWalletAndOneCarWithoutALoadEvent) {
  Save& save = CreateSave();
  EXPECT_EQ(&Save::instance(), &save);
  EXPECT_EQ(Save::coins(), 15000);
  EXPECT_EQ(Save::ruby(), 100);

  const auto economy = Files::ReadFile<Economy>(".MVN_ECO");
  EXPECT_EQ(economy.coins, 15000);
  EXPECT_EQ(economy.ruby, 100);
  const auto garage = Files::ReadFile<Garage>(".MVN_GAR");
  ASSERT_EQ(garage.cars.size(), 1U);
  EXPECT_EQ(garage.cars[0].storeIndex, 0);
  EXPECT_EQ(garage.cars[0].databaseIndex, 0);
  EXPECT_EQ(garage.cars[0].items, game::CustomsItems{});
  EXPECT_EQ(Files::ReadFile<User>(".MVN_USE").name, "Guest");

  // Well past the one second after which a load would raise the event.
  StepSeconds(3.0);
  EXPECT_EQ(loadEvents, 0);
}

TEST_F(SaveManagerTest, FirstRunKeepsTheValuesTheSceneConfiguredBesidesTheWallet) {
  CreateSave([](Save& save) {
    save.savedClasses().user.name = "Piloto";
    // The 5 is replaced by the starting 15000, while the level and the name survive: the first run
    // sets the coins and ruby and leaves the rest of the configured records alone.
    save.savedClasses().economy.coins = 5;
    save.savedClasses().economy.redeemLevel = 2;
  });
  EXPECT_EQ(Files::ReadFile<User>(".MVN_USE").name, "Piloto");
  const auto economy = Files::ReadFile<Economy>(".MVN_ECO");
  EXPECT_EQ(economy.coins, 15000);
  EXPECT_EQ(economy.redeemLevel, 2);
}

TEST_F(SaveManagerTest, ReturningPlayerLoadsTheFilesAndRaisesTheLoadEventOneSecondLater) {
  FirstRunThenRestart();
  CreateSave();
  EXPECT_EQ(Save::coins(), 15000);
  EXPECT_EQ(Save::ruby(), 100);
  ASSERT_EQ(Save::cars().size(), 1U);
  EXPECT_EQ(Save::user().name, "Guest");

  // The two steps bracket the delay: nothing at 0.95 s, one event by 1.05 s. The further three
  // seconds show that it does not repeat.
  StepSeconds(0.95);
  EXPECT_EQ(loadEvents, 0);
  StepSeconds(0.1);
  EXPECT_EQ(loadEvents, 1);
  StepSeconds(3.0);
  EXPECT_EQ(loadEvents, 1);
}

TEST_F(SaveManagerTest, LoadEventDoesNotFireForAComponentDestroyedBeforeIt) {
  FirstRunThenRestart();
  Save& save = CreateSave();
  StepSeconds(0.5);
  // Destroyed halfway through the one-second wait, so the pending event has to end with its
  // component.
  engine::Destroy(save.gameObject());
  StepSeconds(2.0);
  EXPECT_EQ(loadEvents, 0);
}

TEST_F(SaveManagerTest, EmptyGarageGetsTheStarterCarInMemoryOnly) {
  FirstRunThenRestart();
  Files::WriteFile(".MVN_GAR", Garage{});
  CreateSave();
  ASSERT_EQ(Save::cars().size(), 1U);
  EXPECT_EQ(Save::cars()[0].storeIndex, 0);
  EXPECT_EQ(Save::cars()[0].databaseIndex, 0);
  // The starter car is added after loading and not written back; the file stays empty until
  // SaveCars is called. An empty garage still counts as a successful load, so the event fires.
  EXPECT_TRUE(Files::ReadFile<Garage>(".MVN_GAR").cars.empty());
  StepSeconds(1.1);
  EXPECT_EQ(loadEvents, 1);

  Save::instance().SaveCars();
  EXPECT_EQ(Files::ReadFile<Garage>(".MVN_GAR").cars.size(), 1U);
}

TEST_F(SaveManagerTest, MissingGarageFileLogsTheFailureAndKeepsTheRecordsReadBeforeIt) {
  FirstRunThenRestart();
  std::filesystem::remove(Files::GetPath(".MVN_GAR"));
  CreateSave();
  const std::vector<std::string> lines = log().Lines();
  bool found = false;
  for (const std::string& line : lines) {
    // The line break and then the error's own text.
    found = found || line.find("Failed to load\nCannot open " + Files::GetPath(".MVN_GAR")) !=
                         std::string::npos;
  }
  EXPECT_TRUE(found) << testing::PrintToString(lines);
  // Unloaded coins would be 0, so 15000 proves that the economy was read before the garage failed.
  // The starter car is not added on this path, unlike for a garage file that holds no cars.
  EXPECT_EQ(Save::coins(), 15000);
  EXPECT_EQ(Save::user().name, "Guest");
  EXPECT_TRUE(Save::cars().empty());
  StepSeconds(2.0);
  EXPECT_EQ(loadEvents, 0);
}

TEST_F(SaveManagerTest, BadPlayerFilesTakeTheFailedLoadPathAndTheGameRuns) {
  struct BadFile {
    const char* label;
    const char* name;
    std::string bytes;  // empty: taken from the good file
  };
  // The explicit length 7 keeps the zero byte inside the garbage string, which would otherwise end
  // there. The last case is scrambled with this device's key, so it unscrambles properly and fails
  // as unfinished JSON instead.
  const std::vector<BadFile> cases = {
      {"truncated economy", ".MVN_ECO", ""},
      {"empty user file", ".MVN_USE", ""},
      {"binary garbage garage", ".MVN_GAR", std::string("\xFF\x00\x13\xC3(\x80\xFE", 7)},
      {"scrambled text that is not JSON", ".MVN_ECO", Files::EncryptDecrypt("{\"coins\":")},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.label);
    FirstRunThenRestart();
    const std::string good = RawFile(c.name);
    // The label decides what is written: one starting with "truncated" gets the first half of the
    // good file, any other gets its bytes as they are. The empty user file is therefore zero bytes
    // long.
    const bool truncate = std::string(c.label).starts_with("truncated");
    WriteRawFile(c.name, truncate ? good.substr(0, good.size() / 2) : c.bytes);
    // Cleared so that the message found below comes from this start and not from an earlier case.
    log().Clear();
    CreateSave();
    EXPECT_TRUE(log().Contains("Failed to load\n"));
    StepSeconds(2.0);
    EXPECT_EQ(loadEvents, 0);
    // The next case begins with a first run, which happens only when no save files are there.
    std::filesystem::remove_all(engine::Platform::persistentDataPath());
    std::filesystem::create_directories(engine::Platform::persistentDataPath());
  }
}

TEST_F(SaveManagerTest, FilesFromAnotherDeviceFailToLoadAndTheNextSaveReplacesThem) {
  CreateSave();
  Save::coins() = 90000;
  Save::instance().SaveEconomy();
  Files::Flush();
  Save::ResetForTests();
  Restart();
  // The key changes from 5be0c to e7d1a, so the existing files no longer parse. Because they do
  // exist, this is a failed load and not a first run, and the wallet does not get the starting
  // 15000.
  SwitchDevice("e7d1aa0b33c4");

  CreateSave();
  EXPECT_TRUE(log().Contains("Failed to load\n"));
  // The wallet is what the scene started with, not the other device's.
  EXPECT_EQ(Save::coins(), 0);
  EXPECT_EQ(Save::ruby(), 0);
  StepSeconds(2.0);
  EXPECT_EQ(loadEvents, 0);

  // Saving overwrites the unreadable files under the new key, after which they read back normally.
  Save::instance().SaveAll();
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO").coins, 0);
  EXPECT_EQ(Files::ReadFile<User>(".MVN_USE").name, "Guest");
}

TEST_F(SaveManagerTest, ShortDeviceIdentifierFailsTheFirstRunAndALaterRunRecovers) {
  SwitchDevice("ab1");
  CreateSave();
  EXPECT_TRUE(log().Contains("shorter than 5 characters"));
  // The failed run leaves no user file behind, so the later run with a long enough identifier is a
  // first run again and gets the starting wallet.
  EXPECT_FALSE(FileOnDisk(".MVN_USE"));

  Save::ResetForTests();
  Restart();
  SwitchDevice("ab1cd2ef");
  CreateSave();
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO").coins, 15000);
}

TEST_F(SaveManagerTest, LaterSaveComponentReloadsSavedChangesAndDropsUnsavedOnes) {
  Save& first = CreateSave();
  Save::coins() += 500;
  Save::cars().push_back(game::Car(3));
  first.SaveCars();
  first.SaveEconomy();
  Save::ruby() = 1;  // memory only
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO").ruby, 100);

  // The second component takes over the static view and loads from file: 15000 + 500 coins and the
  // added car were saved, the ruby change was not. The first component keeps its own records, so
  // its ruby is still 1.
  Save& second = CreateSave();
  EXPECT_EQ(&Save::instance(), &second);
  EXPECT_EQ(Save::coins(), 15500);
  EXPECT_EQ(Save::ruby(), 100);
  ASSERT_EQ(Save::cars().size(), 2U);
  EXPECT_EQ(Save::cars()[1].storeIndex, 3);
  EXPECT_EQ(Save::cars()[1].databaseIndex, 1);
  EXPECT_EQ(first.savedClasses().economy.ruby, 1);
}

TEST_F(SaveManagerTest, NewCarIsNumberedAfterTheCarsAlreadyInTheGarage) {
  CreateSave();
  Save::cars().push_back(game::Car(5));
  Save::cars().push_back(game::Car(2));
  const game::Car car(7);
  // The number is the garage size when the car is constructed: the starter plus two gives 3. It
  // matches the car's position only if the car is the next one pushed.
  EXPECT_EQ(car.databaseIndex, 3);
  EXPECT_EQ(car.storeIndex, 7);
  Save::cars().push_back(car);
  EXPECT_EQ(Save::cars()[3], car);
}

TEST_F(SaveManagerTest, SaveAllDoesNothingBeforeTheComponentIsCreated) {
  // Starts as true so that the check also fails if the configure step is not run.
  bool existedBeforeCreation = true;
  CreateSave([&](Save& save) {
    save.savedClasses().economy.coins = 42;
    save.SaveAll();
    existedBeforeCreation = Files::Exits(".MVN_ECO");
  });
  EXPECT_FALSE(existedBeforeCreation);
  // Nothing written early, so the creation step saw a first run.
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO").coins, 15000);
}

TEST_F(SaveManagerTest, RecordsOutliveTheComponentAndItsScene) {
  engine::SceneManager::AddToBuild(
      "WithSave", [](engine::Scene&) { engine::GameObject::Create("Save").AddComponent<Save>(); });
  engine::SceneManager::AddToBuild("Empty", [](engine::Scene&) {});
  engine().LoadFirstScene("WithSave");
  ASSERT_TRUE(Save::HasInstance());
  EXPECT_EQ(Save::coins(), 15000);
  // Left unsaved on purpose: finding 20 after the scene change shows that the value came from
  // memory, not from a reload.
  Save::coins() = 20;

  engine::SceneManager::LoadScene("Empty");
  Step(2);
  EXPECT_FALSE(Save::HasInstance());
  EXPECT_THROW(Save::instance(), engine::MissingReferenceError);
  EXPECT_EQ(Save::coins(), 20);
  ASSERT_EQ(Save::cars().size(), 1U);
}

}  // namespace
}  // namespace game_data_tests
