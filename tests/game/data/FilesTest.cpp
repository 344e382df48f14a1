#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/core/Record.h"
#include "game/data/Economy.h"
#include "game/data/Files.h"
#include "game/data/Garage.h"
#include "tests/game/data/SaveFixture.h"

namespace game_data_tests {
namespace {

using game::Economy;
using game::Files;

class FilesTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    SwitchDevice("0f3a9c77e1d24b6f8a5e");
  }

  static Economy SampleEconomy() {
    Economy economy;
    economy.coins = 1234;
    economy.ruby = 7;
    economy.redeemAt = 639012345678901234;
    economy.redeemLevel = 2;
    // Non-ASCII text, a pair and a control character must all survive the file.
    economy.redeemedCodes = {"promo\xC3\xA7\xC3\xA3o", "\xF0\x9F\x9A\x97", std::string(1, '\0')};
    return economy;
  }
};

TEST_F(FilesTest, WrittenRecordReadsBackEqualAndTheFileIsTheScrambledJson) {
  const Economy economy = SampleEconomy();
  Files::WriteFile(".MVN_ECO", economy);
  // The read waits for the write queued just before it.
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO"), economy);

  const std::string raw = RawFile(".MVN_ECO");
  EXPECT_EQ(Files::EncryptDecrypt(raw), engine::ToJsonText(economy));
  EXPECT_EQ(raw.find("coins"), std::string::npos);
  EXPECT_EQ(Files::GetPath(".MVN_ECO"), engine::Platform::persistentDataPath() + "/.MVN_ECO");
}

TEST_F(FilesTest, AsciiJsonGivesOneByteOfFilePerCharacter) {
  Economy economy;
  economy.coins = 15000;
  Files::WriteFile(".MVN_ECO", economy);
  EXPECT_EQ(RawFile(".MVN_ECO").size(), engine::ToJsonText(economy).size());
}

TEST_F(FilesTest, ExitsOnlyForWrittenFiles) {
  EXPECT_FALSE(Files::Exits(".MVN_GAR"));
  Files::WriteFile(".MVN_GAR", game::Garage{});
  // A write still in the queue already counts: Exits waits for it.
  EXPECT_TRUE(Files::Exits(".MVN_GAR"));
  EXPECT_FALSE(Files::Exits(".MVN_USE"));
}

TEST_F(FilesTest, QuickSuccessiveWritesLeaveTheLastTextTakenAtEachCall) {
  Economy economy;
  Economy other;
  for (int i = 1; i <= 200; ++i) {
    economy.coins = i;
    other.ruby = -i;
    Files::WriteFile(".MVN_ECO", economy);
    Files::WriteFile("Z_other", other);
  }
  // Changing the record after the call does not change what is written.
  economy.coins = 999;
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO").coins, 200);
  EXPECT_EQ(Files::ReadFile<Economy>("Z_other").ruby, -200);
}

TEST_F(FilesTest, FileFromAnotherDeviceDoesNotParse) {
  Files::WriteFile(".MVN_ECO", SampleEconomy());
  Files::Flush();
  SwitchDevice("77aa0f3a9c");
  EXPECT_THROW(Files::ReadFile<Economy>(".MVN_ECO"), std::exception);
  // Same first five characters, same key: the rest of the identifier does not matter.
  SwitchDevice("0f3a9-something-else");
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO"), SampleEconomy());
}

TEST_F(FilesTest, MissingFileFailsTheRead) {
  EXPECT_THROW(Files::ReadFile<Economy>(".MVN_ECO"), std::runtime_error);
}

TEST_F(FilesTest, ShortDeviceIdentifierFailsEachCallUntilItIsLongEnough) {
  SwitchDevice("abcd");
  EXPECT_THROW(Files::WriteFile(".MVN_ECO", Economy{}), std::runtime_error);
  EXPECT_THROW(Files::ReadFile<Economy>(".MVN_ECO"), std::runtime_error);
  EXPECT_TRUE(Files::keyword().empty());
  EXPECT_FALSE(FileOnDisk(".MVN_ECO"));

  ::setenv("CORVANTEL_DEVICE_ID", "abcde", 1);
  engine::Platform::ResetForTests();
  EXPECT_NO_THROW(Files::WriteFile(".MVN_ECO", Economy{}));
  EXPECT_EQ(Files::keyword(), u"abcde");
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO"), Economy{});
}

TEST_F(FilesTest, FailedBackgroundWriteIsLoggedAndKeepsThePreviousFile) {
  Files::WriteFile(".MVN_ECO", SampleEconomy());
  Files::Flush();
  // A save file that is a symbolic link is never replaced, so the next write fails; the link
  // still leads to the previous content.
  const std::string path = Files::GetPath(".MVN_ECO");
  std::filesystem::rename(path, path + ".real");
  std::filesystem::create_symlink(path + ".real", path);
  Files::WriteFile(".MVN_ECO", Economy{});
  Files::Flush();
  EXPECT_TRUE(log().Contains("Failed to write " + Files::GetPath(".MVN_ECO")));
  EXPECT_EQ(Files::ReadFile<Economy>(".MVN_ECO"), SampleEconomy());
}

TEST_F(FilesTest, PendingWritesReachTheDiskWhenTheEngineShutsDown) {
  Economy economy;
  for (int i = 0; i < 50; ++i) {
    economy.coins = i;
    Files::WriteFile(".MVN_ECO", economy);
  }
  const std::string path = Files::GetPath(".MVN_ECO");
  Restart();
  // Read straight from the disk: no flush of ours, only the engine's shutdown.
  std::ifstream in(path, std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(Files::EncryptDecrypt(raw), engine::ToJsonText(economy));
}

}  // namespace
}  // namespace game_data_tests
