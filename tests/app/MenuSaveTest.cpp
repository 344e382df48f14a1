/*
 * Runs the menu scene twice over the same player files: the first run creates them with 15000
 * coins, the test saves 321, and the second run must load that value.
 */
#include <gtest/gtest.h>

#include "content/BuildList.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using game::Save;

class MenuSaveTest : public game_data_tests::SaveTest {
 protected:
  void LoadMenu() {
    content::RegisterBuildList();
    engine().LoadFirstScene("Menu");
  }
};

TEST_F(MenuSaveTest, MenuCreatesThePlayerFilesThenReloadsThemOnTheNextRun) {
  LoadMenu();
  EXPECT_TRUE(FileOnDisk(".MVN_USE"));
  EXPECT_TRUE(FileOnDisk(".MVN_ECO"));
  EXPECT_TRUE(FileOnDisk(".MVN_GAR"));
  EXPECT_EQ(Save::coins(), 15000);
  Save::coins() = 321;
  Save::instance().SaveEconomy();

  // Without this reset, 321 could survive in memory and prove nothing about the files.
  Save::ResetForTests();
  Restart();
  LoadMenu();
  Step(120);
  EXPECT_EQ(Save::coins(), 321);
  EXPECT_EQ(Save::cars().size(), 1U);
  EXPECT_FALSE(log().Contains("Failed to load"));
}

}  // namespace
