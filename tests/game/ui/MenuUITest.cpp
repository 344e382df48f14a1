/*
 * Tests the menu component that shows the wallet, plays click sounds and passes on the chosen
 * spawn point. The fixture creates a save, two labels and an audio source, then builds the menu
 * with those fields linked. Tests change the save or call the menu, stepping a frame where the
 * result appears only on the next update. Button sounds find the menu through its static instance,
 * which is empty once the menu is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefab.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"
#include "game/ui/MenuClickSound.h"
#include "game/ui/MenuUI.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using game::MenuUI;
using game::Save;

class MenuUITest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // Shader keywords are global, so they are cleared first; the keyword seen later must then come
    // from the menu built here.
    engine::ShaderGlobals::ResetForTests();
    // The save must exist before the menu is created, because the labels already show its coins
    // and rubies when SetUp ends.
    CreateSave();
    coins = &engine::GameObject::Create("Coins").AddComponent<engine::Text>();
    ruby = &engine::GameObject::Create("Ruby").AddComponent<engine::Text>();
    sfx = &engine::GameObject::Create("SFX").AddComponent<engine::AudioSource>();
    // Built the way a scene builds it: the fields are in place for the creation step.
    engine::Instantiate(engine::Prefab{"MenuUI", [this](engine::Transform*) -> engine::GameObject& {
                                         engine::GameObject& go =
                                             engine::GameObject::Create("MenuUI");
                                         menu = &go.AddComponent<MenuUI>();
                                         menu->t_Coins = coins;
                                         menu->t_Ruby = ruby;
                                         menu->SFX = sfx;
                                         menu->click = defaultClick;
                                         return go;
                                       }});
  }

  std::shared_ptr<engine::AudioClip> defaultClick =
      engine::AudioClip::Create("click", 4410, 1, 44100);
  engine::Text* coins = nullptr;
  engine::Text* ruby = nullptr;
  engine::AudioSource* sfx = nullptr;
  MenuUI* menu = nullptr;
};

TEST_F(MenuUITest, WalletLabelsFollowAPayoutOnTheNextFrame) {
  EXPECT_EQ(MenuUI::instance(), menu);
  EXPECT_EQ(coins->text(), "15000");
  EXPECT_EQ(ruby->text(), "100");
  EXPECT_TRUE(engine::ShaderGlobals::IsKeywordEnabled("_BAKEDLIGHTS_ON"));
  Step();
  EXPECT_EQ(coins->text(), "15000");
  EXPECT_EQ(ruby->text(), "100");

  Save::coins() += 250;
  Save::ruby() -= 1;
  // Changing the save does not touch the labels. They are refreshed by the next frame, so 15000 +
  // 250 shows as 15250 only after the step.
  EXPECT_EQ(coins->text(), "15000");
  Step();
  EXPECT_EQ(coins->text(), "15250");
  EXPECT_EQ(ruby->text(), "99");
}

TEST_F(MenuUITest, ClickPlaysTheGivenClipOrTheDefault) {
  const auto custom = engine::AudioClip::Create("custom", 4410, 1, 44100);
  menu->Click(custom);
  EXPECT_EQ(sfx->clip, custom);
  EXPECT_TRUE(sfx->isPlaying());
  // The source still holds the custom clip, so this also proves that a null clip replaces it with
  // the default.
  menu->Click(nullptr);
  EXPECT_EQ(sfx->clip, defaultClick);
  EXPECT_TRUE(sfx->isPlaying());
}

TEST_F(MenuUITest, MenuClickSoundGoesThroughTheMenuAndIsSilentWithoutOne) {
  auto& sound = engine::GameObject::Create("Button").AddComponent<game::MenuClickSound>();
  sound.OnPointerDown(engine::PointerEventData{});
  EXPECT_EQ(sfx->clip, defaultClick);
  EXPECT_TRUE(sfx->isPlaying());

  // Stopped first, so that a source still silent at the end proves the last press played nothing.
  sfx->Stop();
  engine::Destroy(menu->gameObject());
  // Destruction takes effect during the step. The audio source sits on a separate object and can
  // still be examined afterwards.
  Step();
  EXPECT_EQ(MenuUI::instance(), nullptr);
  EXPECT_NO_THROW(sound.OnPointerDown(engine::PointerEventData{}));
  EXPECT_FALSE(sfx->isPlaying());
}

TEST_F(MenuUITest, SpawnPointIsKeptForTheGameplayScene) {
  menu->SetSpawnPoint(3);
  EXPECT_EQ(game::SceneProps::spawnPoint, 3);
  // The spawn point is static and would carry over into later tests.
  game::SceneProps::spawnPoint = 0;
}

}  // namespace
