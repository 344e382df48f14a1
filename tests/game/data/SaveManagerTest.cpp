/*
 * Checks how a Save component starts, loads and writes the wallet, garage and user records, which
 * live in three separate files. Many tests play a first run, flush, reset the Save statics and
 * restart the engine, then create a new component and compare its records with what was on disk.
 * The static accessors such as Save::coins() reach the latest component's records in memory, and a
 * change lasts only once a save method has written it. DamagedSaveTest spoils a file between the
 * two runs, which has to happen before CreateSave because creation is when the files are read.
 */
#include <gtest/gtest.h>

#include <cerrno>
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
    // A fixed identifier fixes the scrambling key, its first five units "5be0c". FromAnotherDevice
    // switches back to this same value, so the two must stay equal.
    SwitchDevice("5be0c2d94f1a");
  }

  // A first run on this device, then a fresh engine as the next start of the app would be.
  void FirstRunThenRestart() {
    CreateSave();
    // Flush has to come before the restart so that the next start finds the files complete on
    // disk.
    Files::Flush();
    Save::ResetForTests();
    Restart();
    loadEvents = 0;
  }
};

// A first run is recognised by the absence of files: it pays 15000 coins and 100 rubies, adds car
// 0 and writes all three records at once.
TEST_F(SaveManagerTest, FirstRunWritesTheStartingWalletAndOneCarWithoutALoadEvent) {
  Save& save = CreateSave();
  EXPECT_EQ(&Save::instance(), &save);
  EXPECT_EQ(Save::coins(), 15000);
  EXPECT_EQ(Save::ruby(), 100);

  // There is no Flush before these reads, so ReadFile has to return what was just saved.
  const auto economy = Files::ReadFile<Economy>(".MVN_ECO");
  EXPECT_EQ(economy.coins, 15000);
  EXPECT_EQ(economy.ruby, 100);
  const auto garage = Files::ReadFile<Garage>(".MVN_GAR");
  ASSERT_EQ(garage.cars.size(), 1U);
  EXPECT_EQ(garage.cars[0].storeIndex, 0);
  EXPECT_EQ(garage.cars[0].databaseIndex, 0);
  EXPECT_EQ(garage.cars[0].items, game::CustomsItems{});
  EXPECT_EQ(Files::ReadFile<User>(".MVN_USE").name, "Guest");

  // Three seconds is well past the one-second delay of a returning player's event, so a late event
  // would be caught too.
  StepSeconds(3.0);
  EXPECT_EQ(loadEvents, 0);
}

// The configure callback runs before the creation step. The first run then overwrites the wallet,
// so 5 coins become 15000, but leaves the name and the redeem level as they were set.
TEST_F(SaveManagerTest, FirstRunKeepsTheValuesTheSceneConfiguredBesidesTheWallet) {
  CreateSave([](Save& save) {
    save.savedClasses().user.name = "Piloto";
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

  // The two steps bracket the one-second delay: nothing at 0.95 s, one event by 1.05 s. The
  // further three seconds show that it does not repeat.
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
  // Destroyed halfway through the delay, so the pending event has to go away with its component.
  engine::Destroy(save.gameObject());
  StepSeconds(2.0);
  EXPECT_EQ(loadEvents, 0);
}

TEST_F(SaveManagerTest, EmptyGarageGetsTheStarterCarInMemoryOnly) {
  FirstRunThenRestart();
  // A readable file with no cars is not a load failure. It is written after the restart and before
  // CreateSave, so the load sees it in place of the first run's garage.
  Files::WriteFile(".MVN_GAR", Garage{});
  CreateSave();
  ASSERT_EQ(Save::cars().size(), 1U);
  EXPECT_EQ(Save::cars()[0].storeIndex, 0);
  EXPECT_EQ(Save::cars()[0].databaseIndex, 0);
  EXPECT_TRUE(Files::ReadFile<Garage>(".MVN_GAR").cars.empty());
  StepSeconds(1.1);
  EXPECT_EQ(loadEvents, 1);

  // The starter car reaches the file only through this explicit save; the load itself left the
  // stored garage empty.
  Save::instance().SaveCars();
  EXPECT_EQ(Files::ReadFile<Garage>(".MVN_GAR").cars.size(), 1U);
}

TEST_F(SaveManagerTest, MissingGarageFileLogsTheFailureAndTheOtherRecordsStillLoad) {
  FirstRunThenRestart();
  // Only one of the three files is removed, so this must count as a returning player with a failed
  // part, not as a first run that would reset the rest.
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
  EXPECT_EQ(Save::coins(), 15000);
  EXPECT_EQ(Save::user().name, "Guest");
  ASSERT_EQ(Save::cars().size(), 1U);
  EXPECT_EQ(Save::cars()[0].storeIndex, 0);
  // Unlike the empty garage above, a missing one is replaced on disk during the load, with no save
  // call from the test.
  EXPECT_EQ(Files::ReadFile<Garage>(".MVN_GAR").cars.size(), 1U);
}

// A player well into the game: every damaged file below must cost only its own part.
class DamagedSaveTest : public SaveManagerTest {
 protected:
  // Leaves a save whose values all differ from the defaults, so a lost part is easy to tell from a
  // kept one. The garage ends with three cars: the starter and the two added here.
  void MakeSeasonedPlayer() {
    CreateSave();
    Save::coins() = 987654;
    Save::ruby() = 321;
    Save::cars().push_back(game::Car(2));
    Save::cars().push_back(game::Car(4));
    Save::user().name = "Ana";
    Save::instance().SaveAll();
    Files::Flush();
    Save::ResetForTests();
    Restart();
    // The damage test calls this once per pass in the same fixture, and the pass before has
    // already raised events. Without the reset its check for exactly one event would count those
    // as well.
    loadEvents = 0;
  }
  // The same record as another device would have written it.
  static std::string FromAnotherDevice(const std::string& name) {
    // Scrambling is a XOR, so the same call undoes it. The first call uses this device's key to
    // get the JSON, the second uses the other device's key, and the last switch restores the key
    // that the load under test will use.
    const std::string json = Files::EncryptDecrypt(RawFile(name));
    SwitchDevice("e7d1aa0b33c4");
    std::string other = Files::EncryptDecrypt(json);
    SwitchDevice("5be0c2d94f1a");
    return other;
  }
  // Matches on the prefix because the rest of the name is a number that the test cannot know in
  // advance.
  static std::vector<std::filesystem::path> KeptAside(const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(engine::Platform::persistentDataPath())) {
      if (entry.path().filename().string().starts_with(name + ".unreadable-")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }
  Save& CreateSaveListening(std::vector<std::string>& problems) {
    // The listener is bound in the configure step, before the load can find a problem. It holds a
    // reference, so the vector must outlive every step that can raise the event.
    return CreateSave([&problems](Save& save) {
      save.onLoadProblem.AddUnownedListener(
          [&problems](const std::string& text) { problems.push_back(text); });
    });
  }
};

// Runs three parts against five kinds of damage, fifteen passes in all. Each pass checks the
// damaged load, then a payout and a second start.
TEST_F(DamagedSaveTest, ADamagedFileIsKeptAsideAndCostsOnlyItsOwnPart) {
  struct Part {
    const char* name;
    const char* shown;      // how the popup names it
    const char* wrongType;  // the right keys with a value of the wrong type
  };
  const std::vector<Part> parts = {
      {".MVN_USE", "perfil", R"({"name":5})"},
      {".MVN_ECO", "moedas e rubis", R"({"coins":"lots","ruby":321})"},
      {".MVN_GAR", "garagem", R"({"cars":{"storeIndex":2}})"},
  };
  const std::vector<std::string> damages = {"empty", "truncated", "flipped byte",
                                            "another device's file", "wrong JSON types"};
  for (const Part& part : parts) {
    for (const std::string& damage : damages) {
      SCOPED_TRACE(std::string(part.name) + ", " + damage);
      // Starts each pass from an empty directory. Otherwise files kept aside by the pass before
      // would be counted, and the old garage would be loaded and grow instead of starting from one
      // car.
      std::filesystem::remove_all(engine::Platform::persistentDataPath());
      std::filesystem::create_directories(engine::Platform::persistentDataPath());
      MakeSeasonedPlayer();
      const std::string good = RawFile(part.name);
      // The "empty" case has no branch below; it uses this string as it is.
      std::string bad;
      if (damage == "truncated") bad = good.substr(0, good.size() / 2);
      if (damage == "flipped byte") {
        bad = good;
        // The flip passes through the XOR unchanged. With key unit '5' (0x35), '{' (0x7B) is
        // stored as 0x4E, becomes 0x4F here and unscrambles to 0x7A, which is 'z'.
        bad[0] = static_cast<char>(bad[0] ^ 0x01);  // '{' becomes 'z'
      }
      if (damage == "another device's file") bad = FromAnotherDevice(part.name);
      // Scrambled with the right key, so the text is valid JSON and the failure can come only from
      // the type of a value.
      if (damage == "wrong JSON types") bad = Files::EncryptDecrypt(part.wrongType);
      WriteRawFile(part.name, bad);
      // Drops the lines logged while the player was set up, so the count below belongs to this
      // load alone.
      log().Clear();
      std::vector<std::string> problems;
      CreateSaveListening(problems);

      EXPECT_EQ(log().Count("Failed to load\n"), 1);
      // The damaged bytes are kept, untouched, under a name nothing writes.
      const std::vector<std::filesystem::path> aside = KeptAside(part.name);
      ASSERT_EQ(aside.size(), 1U);
      const std::string asideName = aside[0].filename().string();
      // Skips the part's name and the 12 characters of ".unreadable-", which leaves only the
      // number at the end.
      const std::string seconds = asideName.substr(std::string(part.name).size() + 12);
      EXPECT_FALSE(seconds.empty());
      EXPECT_EQ(seconds.find_first_not_of("0123456789"), std::string::npos) << asideName;
      EXPECT_EQ(RawFile(asideName), bad);

      // The other parts are the player's own.
      const std::string name = part.name;
      EXPECT_EQ(Save::user().name, name == ".MVN_USE" ? "Guest" : "Ana");
      // A damaged wallet falls back to 0 coins, not to the 15000 of a first run, so damage never
      // earns a new starting wallet.
      EXPECT_EQ(Save::coins(), name == ".MVN_ECO" ? 0 : 987654);
      if (name == ".MVN_GAR") {
        ASSERT_EQ(Save::cars().size(), 1U);  // the starter car
        EXPECT_EQ(Save::cars()[0].storeIndex, 0);
      } else {
        EXPECT_EQ(Save::cars().size(), 3U);
      }

      StepSeconds(1.1);
      ASSERT_EQ(problems.size(), 1U);
      EXPECT_NE(problems[0].find(part.shown), std::string::npos) << problems[0];
      EXPECT_EQ(loadEvents, 1);

      // A payout saves the wallet; a restart still has everything that was readable.
      Save::coins() += 10;
      Save::instance().SaveEconomy();
      Files::Flush();
      Save::ResetForTests();
      Restart();
      problems.clear();
      CreateSaveListening(problems);
      StepSeconds(1.1);
      // The second start has to be quiet: no problem is reported again and the number of files
      // kept aside stays at one.
      EXPECT_TRUE(problems.empty());
      EXPECT_EQ(Save::user().name, name == ".MVN_USE" ? "Guest" : "Ana");
      EXPECT_EQ(Save::coins(), name == ".MVN_ECO" ? 10 : 987664);
      EXPECT_EQ(Save::cars().size(), name == ".MVN_GAR" ? 1U : 3U);
      EXPECT_EQ(KeptAside(part.name).size(), 1U);
    }
  }
}

TEST_F(DamagedSaveTest, OversizedFileIsRefusedBeforeItIsReadAndKeptAside) {
  MakeSeasonedPlayer();
  // Valid scrambled JSON, only too large: refused on its size alone.
  const std::string padding(Files::kMaxFileBytes, ' ');
  // Trailing spaces are valid JSON and an ASCII key keeps one byte per character, so the file is
  // 14 bytes over the limit, the length of the record before the padding.
  WriteRawFile(".MVN_USE", Files::EncryptDecrypt("{\"name\":\"Ana\"}" + padding));
  CreateSave();
  EXPECT_TRUE(log().Contains("larger than 16 MB"));
  EXPECT_EQ(Save::user().name, "Guest");
  EXPECT_EQ(Save::coins(), 987654);
  EXPECT_EQ(KeptAside(".MVN_USE").size(), 1U);
}

TEST_F(DamagedSaveTest, AFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  MakeSeasonedPlayer();
  WriteRawFile(".MVN_ECO", "");
  // Set before CreateSave because the load is what tries to move the file. With that move failing,
  // the original is the only copy, so later saves of this part must be refused.
  Files::FailKeepAsideForTests(EROFS);
  CreateSave();
  EXPECT_TRUE(log().Contains("Cannot keep the unreadable"));
  Save::instance().SaveEconomy();
  Save::instance().SaveAll();
  EXPECT_TRUE(log().Contains("Not saving"));
  Files::Flush();
  EXPECT_EQ(RawFile(".MVN_ECO"), "");
  EXPECT_EQ(Save::user().name, "Ana");
}

TEST_F(SaveManagerTest, FilesFromAnotherDeviceAreKeptAsideAndTheGameStartsAfresh) {
  CreateSave();
  Save::coins() = 90000;
  Save::instance().SaveEconomy();
  Files::Flush();
  Save::ResetForTests();
  Restart();
  SwitchDevice("e7d1aa0b33c4");

  CreateSave();
  // All three files were scrambled with the old key, so each one fails by itself. It still counts
  // as a returning start, which is why the load event is expected below.
  EXPECT_EQ(log().Count("Failed to load\n"), 3);
  // The wallet is what the scene started with, not the other device's.
  EXPECT_EQ(Save::coins(), 0);
  EXPECT_EQ(Save::ruby(), 0);
  ASSERT_EQ(Save::cars().size(), 1U);
  StepSeconds(2.0);
  EXPECT_EQ(loadEvents, 1);

  Save::instance().SaveAll();
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO").coins, 0);
  EXPECT_EQ(Files::ReadFile<User>(".MVN_USE").name, "Guest");
  // The other device's files are still there for whoever copied them.
  int keptAside = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(engine::Platform::persistentDataPath())) {
    if (entry.path().filename().string().find(".unreadable-") != std::string::npos) ++keptAside;
  }
  EXPECT_EQ(keptAside, 3);
}

// The key needs five units and "ab1" has three. The failed run must leave no file behind, or the
// later run would not be seen as a first run and would not get its 15000 coins.
TEST_F(SaveManagerTest, ShortDeviceIdentifierFailsTheFirstRunAndALaterRunRecovers) {
  SwitchDevice("ab1");
  CreateSave();
  EXPECT_TRUE(log().Contains("shorter than 5 characters"));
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

  Save& second = CreateSave();
  EXPECT_EQ(&Save::instance(), &second);
  EXPECT_EQ(Save::coins(), 15500);
  EXPECT_EQ(Save::ruby(), 100);
  ASSERT_EQ(Save::cars().size(), 2U);
  EXPECT_EQ(Save::cars()[1].storeIndex, 3);
  EXPECT_EQ(Save::cars()[1].databaseIndex, 1);
  // The first component keeps its own records. The accessors moved to the second one, whose ruby
  // came from the file, where it was still 100.
  EXPECT_EQ(first.savedClasses().economy.ruby, 1);
}

TEST_F(SaveManagerTest, NewCarIsNumberedAfterTheCarsAlreadyInTheGarage) {
  CreateSave();
  Save::cars().push_back(game::Car(5));
  Save::cars().push_back(game::Car(2));
  // A car takes its databaseIndex from the garage when it is constructed. The starter has 0 and
  // the two pushed cars follow, so this one gets 3; each car must be pushed before the next is
  // made.
  const game::Car car(7);
  EXPECT_EQ(car.databaseIndex, 3);
  EXPECT_EQ(car.storeIndex, 7);
  Save::cars().push_back(car);
  EXPECT_EQ(Save::cars()[3], car);
}

TEST_F(SaveManagerTest, SaveAllDoesNothingBeforeTheComponentIsCreated) {
  // Starts as true so that the test also fails if the configure callback never runs.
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
  // Changed in memory only, so the 20 read after the scene change cannot have come from the file.
  Save::coins() = 20;

  engine::SceneManager::LoadScene("Empty");
  // The change of scene needs frames to take effect before the old component can be expected to be
  // gone.
  Step(2);
  EXPECT_FALSE(Save::HasInstance());
  EXPECT_THROW(Save::instance(), engine::MissingReferenceError);
  EXPECT_EQ(Save::coins(), 20);
  ASSERT_EQ(Save::cars().size(), 1U);
}

}  // namespace
}  // namespace game_data_tests
