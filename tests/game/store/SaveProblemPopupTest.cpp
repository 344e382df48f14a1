/*
 * Checks that a save with an unreadable file tells the player once, in a popup without the deny
 * button that appears between 0.5 and 1.1 seconds after the request, and that a fully read save
 * stays silent.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/data/Save.h"
#include "game/store/SaveProblemPopup.h"
#include "tests/game/store/StoreFixture.h"

namespace {

class SaveProblemPopupTest : public store_tests::StoreTest {};

TEST_F(SaveProblemPopupTest, AnUnreadableFileIsToldOnceInAnOkOnlyPopup) {
  game::Files::Flush();
  // The empty file has to be in place before CreateSave, whose load must meet it.
  WriteRawFile(".MVN_GAR", "");
  game::Save& save = CreateSave();
  game::ShowSaveProblemsIn(save, *aviso);
  StepSeconds(0.5);
  EXPECT_FALSE(AvisoUp());
  StepSeconds(0.6);
  ASSERT_TRUE(AvisoUp());
  EXPECT_FALSE(DenyShown());
  EXPECT_NE(aviso->description->text().find("garagem"), std::string::npos)
      << aviso->description->text();
  EXPECT_EQ(aviso->description->text(), save.loadProblem());

  aviso->OK();
  StepSeconds(3.0);
  EXPECT_FALSE(AvisoUp());
}

TEST_F(SaveProblemPopupTest, AFullyReadSaveShowsNoPopup) {
  game::Save& save = CreateSave();
  game::ShowSaveProblemsIn(save, *aviso);
  StepSeconds(2.0);
  EXPECT_FALSE(AvisoUp());
  EXPECT_TRUE(save.loadProblem().empty());
}

}  // namespace
