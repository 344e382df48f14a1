/*
 * Checks how the graphics level is chosen, applied, stored and lowered. Device figures give a
 * level from 0 to 5, and GameOptions applies it together with the baked-light and reflection
 * keywords, unless the preferences already hold a choice. AutoQualityCheck then measures frame
 * times and may step the level down, until a preference records that the check is over or the
 * player picks a level. The classes meet in Prefs, Platform and ShaderGlobals, which are shared
 * state read while a component is being created, so a test sets them before it creates the options
 * or a check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefab.h"
#include "engine/core/Prefs.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/flow/AutoQualityCheck.h"
#include "game/flow/GameOptions.h"
#include "services/ReviewService.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::AutoQualityCheck;
using game::GameOptions;

TEST(AutoQuality, LevelFromTheDeviceFigures) {
  // The first four fields follow the argument order of AutoQualityLevel. Each figure is divided by
  // its limit (64000, 8, 2048 and 50), and the four scores add up to at most 4, so × 1.25 spreads
  // them over 0 to 5. In the first row 2.82 gives level 2: the fraction is dropped, where rounding
  // would give 3.
  struct Case {
    int memory, cores, graphics, shaders, level;
  };
  const std::vector<Case> cases = {
      {3700, 8, 1024, 35, 2},   // 0.0578 + 1 + 0.5 + 0.7 = 2.2578, × 1.25 = 2.82
      {64000, 8, 2048, 50, 5},  // every figure at its limit
      {128000, 64, 16384, 99, 5}, {0, 0, 0, 0, 0}, {3, 1, 1, 1, 0},  // 3 / 4 drops to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameOptions::AutoQualityLevel(c.memory, c.cores, c.graphics, c.shaders), c.level)
        << c.memory << " MB, " << c.cores << " cores";
  }
}

// A score is the value over its limit, held between 0 and 1: 20 / 10 comes to 2 and counts as 1,
// and -1 / 10 counts as 0. The last case matters because 0 / 0 is NaN in floating point, which
// would spoil the sum of the scores.
TEST(AutoQuality, ScoreIsClampedAndNeverNaN) {
  EXPECT_FLOAT_EQ(GameOptions::GetScore(5.0F, 10.0F), 0.5F);
  EXPECT_FLOAT_EQ(GameOptions::GetScore(20.0F, 10.0F), 1.0F);
  EXPECT_FLOAT_EQ(GameOptions::GetScore(-1.0F, 10.0F), 0.0F);
  EXPECT_FLOAT_EQ(GameOptions::GetScore(0.0F, 0.0F), 0.0F);
}

// Counts review requests; fails them when told to.
class FakeReview final : public services::ReviewService {
 public:
  FakeReview(int& requests, bool fail) : requests_(requests), fail_(fail) {}
  std::shared_ptr<services::ReviewFlowRequest> RequestReviewFlow() override {
    ++requests_;
    // The request is completed before it is returned, so the caller gets one that has already
    // succeeded or failed and the tests need no store.
    auto request = std::make_shared<services::ReviewFlowRequest>();
    if (fail_) {
      request->Fail("no store");
    } else {
      request->Succeed({"token"});
    }
    return request;
  }

 private:
  // A reference to the fixture's counter, so the count can be read whatever becomes of the service
  // object. The counter has to outlive the fake.
  int& requests_;
  bool fail_;
};

class GameOptionsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ShaderGlobals::ResetForTests();
    // The lambda reads failReview when a service is made, not here, so a test can still set it
    // after SetUp as long as it does so before CreateOptions.
    services::ReviewService::SetFactoryForTests(
        [this] { return std::make_unique<FakeReview>(reviewRequests, failReview); });
  }
  void TearDown() override {
    // The factory captures this fixture, so it must be dropped before the fixture goes away. The
    // steps undo SetUp in reverse, with the engine last.
    services::ReviewService::SetFactoryForTests({});
    engine::ShaderGlobals::ResetForTests();
    EngineTest::TearDown();
  }

  // The options as the menu scene holds them: six level buttons and the two toggles.
  GameOptions& CreateOptions() {
    engine::GameObject& ui = engine::GameObject::Create("Options");
    for (int i = 0; i < GameOptions::kLevelCount; ++i) {
      buttons.push_back(
          &engine::GameObject::Create("Level", &ui.transform()).AddComponent<engine::Button>());
    }
    shadows =
        &engine::GameObject::Create("Shadows", &ui.transform()).AddComponent<engine::Toggle>();
    reflections =
        &engine::GameObject::Create("Reflections", &ui.transform()).AddComponent<engine::Toggle>();
    // Both toggles start off, so a toggle found on later was switched by the options.
    shadows->SetIsOn(false, false);
    reflections->SetIsOn(false, false);
    // The buttons and toggles are handed over inside the prefab's builder, so the options have
    // them by the time Instantiate returns. The builder also sets `created`, which the return
    // below dereferences. Call this once in a test, since `buttons` is appended to and never
    // cleared.
    engine::Prefab prefab{"Options", [this](engine::Transform*) -> engine::GameObject& {
                            engine::GameObject& go = engine::GameObject::Create("GameOptions");
                            auto& options = go.AddComponent<GameOptions>();
                            for (engine::Button* b : buttons)
                              options.qualityButtons.emplace_back(b);
                            options.toggleShadows = shadows;
                            options.toggleReflections = reflections;
                            created = &options;
                            return go;
                          }};
    engine::Instantiate(prefab);
    return *created;
  }

  // The keyword is the negative one: baked light counts as on while DISABLEBAKE_ON is off. With no
  // keyword set this returns true, whereas Reflections returns false.
  static bool Baked() { return !engine::ShaderGlobals::IsKeywordEnabled("DISABLEBAKE_ON"); }
  static bool Reflections() {
    return engine::ShaderGlobals::IsKeywordEnabled("GLOBALREFLECTION_ON");
  }

  std::vector<engine::Button*> buttons;
  engine::Toggle* shadows = nullptr;
  engine::Toggle* reflections = nullptr;
  GameOptions* created = nullptr;
  int reviewRequests = 0;
  bool failReview = false;
};

TEST_F(GameOptionsTest, FirstLaunchPicksTheLevelFromTheDeviceAndAsksForNoReview) {
  // The same figures as the first row of the level table, which come to level 2.
  engine::Platform::systemInfo() = {3700, 8, 1024, 35, {}, {}, false};
  engine::Platform::screen().refreshRate = 75;
  // A value under another key, different from the expected 2, shows that it is not taken as the
  // level. The key is expected to be gone afterwards.
  engine::Prefs::SetInt("quality_level", 3);
  CreateOptions();
  Step(2);
  // The default of -1 tells a missing key from a stored 0, here and in the checks below.
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 2);
  EXPECT_EQ(engine::Platform::qualityLevel(), 2);
  EXPECT_FALSE(Baked());
  EXPECT_FALSE(Reflections());
  EXPECT_EQ(engine::Prefs::GetInt("baked_lights", -1), 0);
  EXPECT_EQ(engine::Prefs::GetInt("global_reflection", -1), 0);
  EXPECT_FALSE(engine::Prefs::HasKey("quality_level"));
  EXPECT_EQ(reviewRequests, 0);
  EXPECT_EQ(GameOptions::targetFrameRate(), 75);
}

TEST_F(GameOptionsTest, TopDeviceGetsTheHighestLevel) {
  // Cores and graphics memory lie above their limits and are clamped, so the scores still sum to 4
  // and the level is 4 × 1.25 = 5.
  engine::Platform::systemInfo() = {64000, 16, 8192, 50, {}, {}, false};
  CreateOptions();
  EXPECT_EQ(engine::Platform::qualityLevel(), 5);
  EXPECT_TRUE(Baked());
  EXPECT_TRUE(Reflections());
}

TEST_F(GameOptionsTest, LevelThreeSwitchesBothFeaturesOnAndLevelTwoOff) {
  GameOptions& options = CreateOptions();
  options.SetQuality(3);
  EXPECT_TRUE(Baked());
  EXPECT_TRUE(Reflections());
  EXPECT_TRUE(shadows->isOn());
  EXPECT_TRUE(reflections->isOn());
  EXPECT_EQ(engine::Prefs::GetInt("baked_lights", -1), 1);
  EXPECT_EQ(engine::Platform::qualityLevel(), 3);
  for (int i = 0; i < GameOptions::kLevelCount; ++i) {
    // The button of the current level is the one that cannot be pressed. Moving to level 2 below
    // has to release button 3 as well as lock button 2.
    EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->interactable(), i != 3) << i;
  }

  options.SetQuality(2);
  EXPECT_FALSE(Baked());
  EXPECT_FALSE(Reflections());
  EXPECT_FALSE(shadows->isOn());
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 2);
  EXPECT_EQ(engine::Prefs::GetInt("global_reflection", -1), 0);
  EXPECT_TRUE(buttons[3]->interactable());
  EXPECT_FALSE(buttons[2]->interactable());
}

TEST_F(GameOptionsTest, StoredChoicesWinOverTheLevelAndAReviewIsRequested) {
  engine::Prefs::SetInt("quality", 4);
  // Level 4 alone would switch both features on. The stored 0 overrides that for baked light,
  // while reflections have no stored value and follow the level.
  engine::Prefs::SetInt("baked_lights", 0);
  GameOptions& options = CreateOptions();
  Step(2);
  EXPECT_EQ(engine::Platform::qualityLevel(), 4);
  EXPECT_TRUE(shadows->isOn());
  EXPECT_TRUE(reflections->isOn());
  EXPECT_FALSE(Baked());
  EXPECT_TRUE(engine::ShaderGlobals::IsKeywordEnabled("DISABLEBAKE_ON"));
  EXPECT_TRUE(Reflections());
  EXPECT_EQ(engine::Prefs::GetInt("baked_lights", -1), 0);
  // The stored level is what sets this apart from a first launch, where no review is requested.
  EXPECT_EQ(reviewRequests, 1);
  ASSERT_TRUE(options.reviewInfo().has_value());
  EXPECT_EQ(options.reviewInfo()->token, "token");
}

TEST_F(GameOptionsTest, FailedReviewIsLeftAlone) {
  engine::Prefs::SetInt("quality", 1);
  failReview = true;
  GameOptions& options = CreateOptions();
  Step(2);
  // One request after two frames: the failure is not followed by a second try, and reviewInfo
  // stays empty.
  EXPECT_EQ(reviewRequests, 1);
  EXPECT_FALSE(options.reviewInfo().has_value());
}

TEST_F(GameOptionsTest, StoredLevelOutsideTheSixIsBroughtBackInRange) {
  engine::Prefs::SetInt("quality", 9);
  CreateOptions();
  EXPECT_EQ(engine::Platform::qualityLevel(), 5);
  // The corrected level is written back too, so the 9 does not survive in the preferences.
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 5);
}

// The first drive of a machine the device figures overrated: its frames at 40 a second on a
// 60 Hz display step the level down, sample by sample, to the bottom, with the features the
// level brings; the check then ends for good, so a later slow drive keeps its level.
TEST_F(GameOptionsTest, FirstDriveStepsTheLevelDownWhileOverBudgetAndOnlyOnce) {
  engine::Platform::screen().refreshRate = 60;
  engine::Prefs::SetInt("quality", 4);
  // No GameOptions exists here: creating the check is enough to apply the stored level.
  auto& check = engine::GameObject::Create("Check").AddComponent<AutoQualityCheck>();
  EXPECT_EQ(engine::Platform::qualityLevel(), 4) << "the stored level, applied first";
  // 70 frames of 0.025 s are 1.75 s, still inside the warm-up, although each frame is well over
  // the 16.7 ms that 60 Hz allows.
  for (int i = 0; i < 70; ++i)
    engine().Step(0.025);
  EXPECT_EQ(engine::Platform::qualityLevel(), 4) << "nothing decided during the warm-up";
  // Another 7.5 s is enough for four steps, from 4 down to 0, where the check ends.
  for (int i = 0; i < 300; ++i)
    engine().Step(0.025);
  EXPECT_TRUE(check.finished());
  EXPECT_EQ(check.stepsTaken(), 4);
  EXPECT_EQ(engine::Platform::qualityLevel(), 0);
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 0);
  EXPECT_FALSE(Baked());
  EXPECT_EQ(engine::Prefs::GetInt("quality_checked", 0), 1);

  // The frames are as slow as before and last 10 s, so the stored quality_checked is what holds
  // the second check back.
  engine::Prefs::SetInt("quality", 3);
  auto& later = engine::GameObject::Create("Later").AddComponent<AutoQualityCheck>();
  for (int i = 0; i < 400; ++i)
    engine().Step(0.025);
  EXPECT_EQ(later.stepsTaken(), 0);
  EXPECT_EQ(engine::Platform::qualityLevel(), 3) << "checked once, never again";
}

// A level the player picked is never changed by the check: picked before the drive, or while
// the check is stepping.
TEST_F(GameOptionsTest, ThePlayersOwnLevelIsNeverSteppedDown) {
  engine::Platform::screen().refreshRate = 60;
  GameOptions& options = CreateOptions();
  // SetQuality marks the level as the player's own, and that mark also makes StepQualityDown
  // refuse below.
  options.SetQuality(5);
  auto& check = engine::GameObject::Create("Check").AddComponent<AutoQualityCheck>();
  for (int i = 0; i < 400; ++i)
    engine().Step(0.05);
  EXPECT_EQ(check.stepsTaken(), 0);
  EXPECT_EQ(engine::Platform::qualityLevel(), 5);
  EXPECT_FALSE(GameOptions::StepQualityDown());
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 5);

  // Without both marks the preferences look like those of a player who has neither picked a level
  // nor been checked, so the next check is free to step.
  engine::Prefs::DeleteKey("quality_chosen");
  engine::Prefs::DeleteKey("quality_checked");
  engine::Prefs::SetInt("quality", 4);
  auto& midway = engine::GameObject::Create("Midway").AddComponent<AutoQualityCheck>();
  // Stops at the first step down, from 4 to 3, so the choice that follows falls in the middle of
  // the check.
  while (midway.stepsTaken() == 0)
    engine().Step(0.05);
  options.SetQuality(4);  // the player opens the options mid-check
  for (int i = 0; i < 400; ++i)
    engine().Step(0.05);
  // The count stays at the one step taken before the choice, and the level is back at the 4 the
  // player picked despite 20 s more of slow frames.
  EXPECT_EQ(midway.stepsTaken(), 1);
  EXPECT_EQ(engine::Platform::qualityLevel(), 4);
}

TEST_F(GameOptionsTest, FramesOnBudgetKeepTheLevelAndEndTheCheck) {
  engine::Platform::screen().refreshRate = 60;
  engine::Prefs::SetInt("quality", 3);
  auto& check = engine::GameObject::Create("Check").AddComponent<AutoQualityCheck>();
  // 485 frames at 1/60 s are just over 8 s, by which time the check has to be over without a step.
  for (int i = 0; i < 8 * 60 + 5; ++i)
    engine().Step(1.0 / 60.0);
  EXPECT_TRUE(check.finished());
  EXPECT_EQ(engine::Platform::qualityLevel(), 3);
  EXPECT_EQ(engine::Prefs::GetInt("quality_checked", 0), 1);
}

// A drive started without the menu on a first launch takes the automatic level and stores it
// as the options would; the scene resolution option is kept in the preferences.
TEST_F(GameOptionsTest, StoredOptionsWithoutTheMenuAndTheSceneResolutionChoice) {
  engine::Platform::systemInfo() = {64000, 16, 8192, 50, {}, {}, false};
  GameOptions::ApplyStoredOptions();
  EXPECT_EQ(engine::Platform::qualityLevel(), 5);
  EXPECT_EQ(engine::Prefs::GetInt("quality", -1), 5);
  EXPECT_TRUE(Baked());
  EXPECT_TRUE(engine::Platform::dynamicResolution()) << "automatic unless chosen otherwise";

  GameOptions& options = CreateOptions();
  auto& label = engine::GameObject::Create("Label").AddComponent<engine::Text>();
  options.sceneResolutionLabel = engine::Ref<engine::Text>(label);
  options.ToggleSceneResolution();
  EXPECT_FALSE(engine::Platform::dynamicResolution());
  EXPECT_EQ(engine::Prefs::GetInt("scene_resolution", -1), 0);
  EXPECT_EQ(label.text(), "Resolução da cena: 100 %");
  // Forces the platform away from the stored choice, so the next call has something to restore.
  engine::Platform::dynamicResolution() = true;
  GameOptions::ApplyStoredOptions();
  EXPECT_FALSE(engine::Platform::dynamicResolution()) << "the stored choice comes back";
  options.ToggleSceneResolution();
  EXPECT_EQ(label.text(), "Resolução da cena: automática");
  EXPECT_TRUE(engine::Platform::dynamicResolution());
}

TEST(LocalReviewService, CompletesWithoutError) {
  // An empty factory selects the default service. This test runs without the fixture, so it clears
  // the factory itself.
  services::ReviewService::SetFactoryForTests({});
  const auto request = services::ReviewService::Create()->RequestReviewFlow();
  EXPECT_TRUE(request->IsDone());
  EXPECT_TRUE(request->error().empty());
  EXPECT_TRUE(request->result().has_value());
}

}  // namespace
