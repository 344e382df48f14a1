/*
 * Follows the loading screen from the menu to gameplay and back. LoadGameplay raises a cover,
 * keeps the screen alive across the scene change once the cover is opaque, then lowers the cover
 * in step with the music's volume; LoadMenu goes back and restores normal time. Most tests use a
 * small menu built here, while the last one runs the game's own scene list. Progress happens frame
 * by frame, so the order of the Step calls decides which stage a check sees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/BuildList.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Save.h"
#include "game/flow/LoadingScreen.h"
#include "game/ui/MenuUI.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using game::LoadingScreen;

TEST(LoadingScreenFill, BarIsLoadProgressOverNineTenthsClamped) {
  struct Case {
    float progress;
    float fill;
  };
  // 0.45 / 0.9 gives half a bar. 1.0 / 0.9 is about 1.11 and is clamped to 1, and a negative or
  // NaN progress gives an empty bar.
  for (const Case c : {Case{0.0F, 0.0F}, Case{0.45F, 0.5F}, Case{0.9F, 1.0F}, Case{1.0F, 1.0F},
                       Case{-0.1F, 0.0F}, Case{NAN, 0.0F}}) {
    EXPECT_FLOAT_EQ(LoadingScreen::ProgressFill(c.progress), c.fill) << c.progress;
  }
}

// A menu with a loading screen whose music plays at 0.6, and a bare gameplay scene.
class LoadingScreenTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The screen is built by the scene's own builder, so it is built again whenever the menu is
    // loaded. That is why a return to the menu brings a second screen, which the carried one must
    // make way for.
    engine::SceneManager::AddToBuild("Menu", [](engine::Scene&) { BuildLoading(); });
    engine::SceneManager::AddToBuild(
        "Gameplay", [](engine::Scene&) { engine::GameObject::Create("GameplayMarker"); });
    engine().LoadFirstScene("Menu");
    Step();
    screen = engine::FindObjectOfType<LoadingScreen>();
    ASSERT_NE(screen, nullptr);
  }

  static void BuildLoading() {
    engine::GameObject& root = engine::GameObject::CreateWith<engine::RectTransform>("Loading");
    root.AddComponent<engine::Canvas>();
    auto& music = root.AddComponent<engine::AudioSource>();
    // One minute of mono sound, looped, so the music does not run out during a test.
    music.clip = engine::AudioClip::Create("music", 44100LL * 60, 1, 44100);
    music.loop = true;
    music.volume = 0.6F;
    auto& loading = root.AddComponent<LoadingScreen>();
    loading.source = music;
    engine::GameObject& cover =
        engine::GameObject::CreateWith<engine::RectTransform>("Cover", &root.transform());
    auto& group = cover.AddComponent<engine::CanvasGroup>();
    // The cover starts transparent, lets input through and is inactive at the end of this method,
    // so LoadGameplay has to change all three.
    group.alpha() = 0.0F;
    group.blocksRaycasts() = false;
    loading.loadingBackground = group;
    engine::GameObject& bar =
        engine::GameObject::CreateWith<engine::RectTransform>("Fill", &cover.transform());
    auto& fill = bar.AddComponent<engine::Image>();
    fill.type() = engine::ImageType::kFilled;
    fill.SetFillAmount(0.0F);
    loading.fill = fill;
    cover.SetActive(false);
  }

  // Goes through `screen`, so it may be used only while the menu's first screen is alive, not
  // after a return to the menu has replaced it.
  engine::CanvasGroup& cover() { return *screen->loadingBackground; }
  static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

  LoadingScreen* screen = nullptr;
};

TEST_F(LoadingScreenTest, CoverFadesInThenTheScreenCarriesItselfIntoGameplay) {
  screen->LoadGameplay("Gameplay");
  EXPECT_TRUE(cover().gameObject().activeSelf());
  EXPECT_TRUE(cover().blocksRaycasts());
  StepSeconds(0.5);
  EXPECT_GT(cover().alpha(), 0.0F);
  EXPECT_LT(cover().alpha(), 1.0F);
  EXPECT_EQ(ActiveScene(), "Menu");
  int frames = 0;
  // A build index of -1 means the object has left the menu for a scene outside the build list,
  // which is how its being kept shows. The limit of 120 ends the loop if that never happens.
  while (screen->gameObject().scene().buildIndex() != -1 && frames < 120) {
    Step();
    ++frames;
  }
  // Kept across the load only once the cover is fully up.
  EXPECT_NEAR(frames, 31, 2);
  EXPECT_FLOAT_EQ(cover().alpha(), 1.0F);
  EXPECT_EQ(ActiveScene(), "Menu");
  Step(3);
  EXPECT_EQ(ActiveScene(), "Gameplay");
  ASSERT_NE(engine::FindGameObject("GameplayMarker"), nullptr);
  // The screen survived the change and the bar was filled.
  ASSERT_EQ(engine::FindObjectOfType<LoadingScreen>(), screen);
  EXPECT_FLOAT_EQ(screen->fill->fillAmount(), 1.0F);
}

TEST_F(LoadingScreenTest, CoverJumpsToTheMusicVolumeAndFallsWithItOverOnePointTwoSeconds) {
  screen->LoadGameplay("Gameplay");
  engine::AudioSource& music = *screen->source;
  // Stops on the very frame in which gameplay becomes active. One frame more and the fade would
  // have taken its first step, and the check for a full cover would fail.
  for (int i = 0; i < 120 && ActiveScene() != "Gameplay"; ++i)
    Step();
  ASSERT_EQ(ActiveScene(), "Gameplay");
  // The scene is there: the cover is still fully up until the fade takes its first step, which
  // starts from the music's volume.
  EXPECT_FLOAT_EQ(cover().alpha(), 1.0F);
  Step();
  // The alpha drops from 1 to the volume at once. Falling from 0.6 to 0 in 1.2 s is 0.5 a second,
  // so a single frame takes off little and the value is just under 0.6.
  EXPECT_NEAR(cover().alpha(), 0.6F, 0.02F);
  EXPECT_LT(cover().alpha(), 0.6F);
  EXPECT_FLOAT_EQ(cover().alpha(), music.volume);
  StepSeconds(0.6);
  EXPECT_GT(music.volume, 0.0F);
  EXPECT_LT(music.volume, 0.6F);
  EXPECT_FLOAT_EQ(cover().alpha(), music.volume);
  EXPECT_TRUE(cover().gameObject().activeSelf());
  // 0.6 + 0.62 s is slightly more than the 1.2 s of the fade, so volume and cover have both
  // reached their end.
  StepSeconds(0.62);
  EXPECT_FLOAT_EQ(music.volume, 0.0F);
  EXPECT_FALSE(cover().gameObject().activeSelf());
  EXPECT_FALSE(cover().blocksRaycasts());
  EXPECT_TRUE(music.isPaused());
}

TEST_F(LoadingScreenTest, BackToTheMenuFromAPausedGameRestoresNormalTime) {
  screen->LoadGameplay("Gameplay");
  // Long enough for the cover to rise, the scene to load and the cover to go down again, so the
  // cover found active below was raised by LoadMenu.
  StepSeconds(3.0);
  ASSERT_EQ(ActiveScene(), "Gameplay");
  // With time stopped, the way back cannot depend on scaled time. The scale is still 0 one frame
  // later and is 1 once the menu is there.
  engine::Time::timeScale() = 0.0F;
  screen->LoadMenu();
  EXPECT_TRUE(cover().gameObject().activeSelf());
  Step();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0F);
  Step(4);
  EXPECT_EQ(ActiveScene(), "Menu");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
  // The carried screen is gone; the menu brought its own.
  EXPECT_EQ(engine::FindObjectsOfType<LoadingScreen>().size(), 1U);
  EXPECT_NE(engine::FindObjectOfType<LoadingScreen>(), screen);
}

TEST_F(LoadingScreenTest, SecondRequestWhileLoadingIsIgnored) {
  int loads = 0;
  // Added after the menu's first load, so the count starts with the change to gameplay.
  engine::SceneManager::sceneLoaded().AddUnownedListener([&loads](engine::Scene&) { ++loads; });
  screen->LoadGameplay("Gameplay");
  StepSeconds(0.5);
  // Comes while the cover is still fading in. A second load would show as a count of 2.
  screen->LoadGameplay("Gameplay");
  StepSeconds(2.0);
  EXPECT_EQ(ActiveScene(), "Gameplay");
  EXPECT_EQ(loads, 1);

  // Both calls fall in the same frame, before the first has had a chance to change the scene.
  screen->LoadMenu();
  screen->LoadMenu();
  Step(6);
  EXPECT_EQ(ActiveScene(), "Menu");
  EXPECT_EQ(loads, 2);
}

TEST_F(LoadingScreenTest, UnknownSceneLeavesTheCoverUp) {
  screen->LoadGameplay("Nowhere");
  // The fade runs to its end although the name is unknown. The failure shows in the log and in the
  // menu staying active.
  StepSeconds(1.5);
  EXPECT_EQ(ActiveScene(), "Menu");
  EXPECT_FLOAT_EQ(cover().alpha(), 1.0F);
  EXPECT_TRUE(cover().gameObject().activeSelf());
  EXPECT_TRUE(log().Contains("Nowhere"));
}

TEST(LoadingScreenMenu, LoadMenuWithoutAMenuSceneThrowsBeforeChangingAnything) {
  // Needs a build list without a menu, so it hosts its own engine instead of using the fixture.
  // Unlike LoadGameplay with an unknown name, which logs, LoadMenu throws to its caller.
  testing_support::HeadlessEngine host;
  engine::SceneManager::AddToBuild("Gameplay", [](engine::Scene&) {});
  host.engine().LoadFirstScene("Gameplay");
  auto& screen = engine::GameObject::Create("Loading").AddComponent<LoadingScreen>();
  EXPECT_THROW(screen.LoadMenu(), engine::UnknownSceneError);
}

// The game's own scenes: the menu's play action really moves to the drive and back.
class SceneFlowTest : public game_data_tests::SaveTest {
 protected:
  static std::string ActiveSceneName() { return engine::SceneManager::GetActiveScene().name(); }
};

TEST_F(SceneFlowTest, MenuToGameplayAndBackWithTheLoadingScreen) {
  content::RegisterBuildList();
  engine().LoadFirstScene("Menu");
  Step(2);
  ASSERT_NE(game::MenuUI::instance(), nullptr);
  game::MenuUI::instance()->LoadGameSample();
  // Covers the fade-in and the load. The menu's instance goes away with its scene, so the screen
  // found next is the one that was carried over.
  StepSeconds(1.2);
  EXPECT_EQ(ActiveSceneName(), "Gameplay");
  EXPECT_EQ(game::MenuUI::instance(), nullptr);
  LoadingScreen* carried = engine::FindObjectOfType<LoadingScreen>();
  ASSERT_NE(carried, nullptr);
  // Longer than the 1.2 s fade-out, so the cover must be inactive by now.
  StepSeconds(1.5);
  EXPECT_FALSE(carried->loadingBackground->gameObject().activeSelf());

  engine::Time::timeScale() = 0.0F;
  carried->LoadMenu();
  Step(4);
  EXPECT_EQ(ActiveSceneName(), "Menu");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
  EXPECT_NE(game::MenuUI::instance(), nullptr);
  EXPECT_EQ(engine::FindObjectsOfType<LoadingScreen>().size(), 1U);
  EXPECT_FALSE(log().Contains(engine::LogLevel::kError, ""));
}

}  // namespace
