/*
 * Plays the real menu through mouse clicks and checks the panels, the stored preferences and the
 * music. SetUp fixes the screen size, registers the scenes and loads the menu; each test then
 * clicks at fixed pixels and lets the transition run before looking at the outcome. Moving a
 * button in the scene means updating its coordinates here.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/ui/MenuAnimations.h"
#include "game/ui/RandomMusicMenu.h"
#include "tests/game/data/SaveFixture.h"

namespace {

// The real menu scene on a 1920 × 1080 screen (canvas pixels are screen pixels), driven with
// the mouse the way a player would.
class MenuSceneTest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // The click positions in the tests are pixels of this size, so it is set before the scene
    // loads.
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    content::RegisterBuildList();
    engine().LoadFirstScene("Menu");
    StepSeconds(1.5);  // past the opening shot
  }
  // The pointer rests on the target for one frame before the button goes down, and a second frame
  // handles the click. Y grows upwards: the header's mute button is at 1010, the bottom row at
  // 210.
  void ClickAt(engine::Vector2 screen) {
    engine::ScriptedInputBackend& mouse = engine::Input::Script();
    mouse.SetMousePosition(screen);
    Step();
    mouse.ClickMouseButton(0);
    Step();
  }
  // Throws for an inactive object too, since the search sees active ones only.
  static engine::GameObject& Find(const char* name) {
    engine::GameObject* found = engine::FindGameObject(name);
    if (found == nullptr) throw std::runtime_error(std::string("no ") + name);
    return *found;
  }
};

TEST_F(MenuSceneTest, DirigirAsksWhereToStartAndVoltarClosesTheChoice) {
  ClickAt({960, 580});  // "Dirigir"
  StepSeconds(0.5);
  // The pointer is kept because a search by name would no longer find the panel once it has
  // closed.
  engine::GameObject* choice = engine::FindGameObject("DrivePanel");
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(choice->activeSelf());
  ClickAt({740, 270});  // "Voltar"
  StepSeconds(0.4);
  EXPECT_FALSE(choice->activeSelf());
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
}

TEST_F(MenuSceneTest, OptionsOpenAndBackReturnsHome) {
  auto* menu = engine::FindObjectOfType<game::MenuAnimations>();
  ASSERT_NE(menu, nullptr);
  ClickAt({960, 430});  // "Opções"
  StepSeconds(0.4);
  EXPECT_TRUE(Find("OptionsPanel").activeSelf());
  EXPECT_EQ(engine::FindGameObject("Home"), nullptr);  // only active objects are found
  ClickAt({840, 620});                                 // level 2, "Média"
  // The fallback of -1 is no level used here, so a preference that was never written cannot pass
  // as 2.
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 2);
  EXPECT_EQ(engine::Platform::qualityLevel(), 2);
  ClickAt({1500, 210});  // "Voltar", at the right end of the bottom row
  StepSeconds(0.4);
  EXPECT_TRUE(Find("Home").activeSelf());
}

TEST_F(MenuSceneTest, MuteButtonInTheHeaderStopsTheMusic) {
  auto* music = engine::FindObjectOfType<game::RandomMusicMenu>();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->source->isPlaying());
  ClickAt({1820, 1010});
  EXPECT_TRUE(music->muted);
  EXPECT_FALSE(music->source->isPlaying());
  EXPECT_EQ(engine::Prefs::GetInt("_MUTEMUSIC"), 1);
}

}  // namespace
