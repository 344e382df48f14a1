/*
 * Runs the pause menu, the tutorial pages, the tutorial arrow and the ambient lighting in small
 * scenes built by hand. The pause tests measure real seconds against the time scale and the
 * panel's alpha, since pausing stops game time itself. The tutorial tests tap the screen centre
 * through scripted input and follow the page text, the arrow and the closing. Objects belong to
 * the engine's scene, so the fixtures' raw pointers are good only while that scene or canvas
 * lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/core/Time.h"
#include "engine/core/math/Quaternion.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/ReflectionProbe.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/LoadingScreen.h"
#include "game/gameplay/AmbientLighting.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/ScoreUI.h"
#include "game/gameplay/TutorialArrow.h"
#include "game/gameplay/TutorialController.h"
#include "game/gameplay/TutorialScriptable.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace {

// CreateWith gives the object a RectTransform in place of a plain transform, which is what makes
// the cast below valid. The offset counts from the parent's centre, so 300 px right on a 1920 px
// wide canvas ends at x = 1260.
engine::RectTransform& Rect(const std::string& name, engine::Transform& parent,
                            engine::Vector2 offset = {}, engine::Vector2 size = {100, 100}) {
  engine::GameObject& go = engine::GameObject::CreateWith<engine::RectTransform>(name, &parent);
  auto& rt = static_cast<engine::RectTransform&>(go.transform());
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(offset);
  return rt;
}

class PauseTest : public game_gameplay_tests::GameplayTest {
 protected:
  // The order of registration matters: Menu comes first and so is scene 0, the one GoToMenu loads.
  // The closing Step lets the load run BuildDrive, and before that the pointers below are null.
  PauseTest() {
    engine::SceneManager::AddToBuild(
        "Menu", [](engine::Scene&) { engine::GameObject::Create("MenuMarker"); });
    engine::SceneManager::AddToBuild("Drive", [this](engine::Scene&) { BuildDrive(); });
    engine().LoadFirstScene("Drive");
    Step();
  }
  void BuildDrive() {
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    gameplay = &Rect("Gameplay", canvas.transform()).gameObject();
    engine::GameObject& panel = Rect("Pause", canvas.transform()).gameObject();
    group = &panel.AddComponent<engine::CanvasGroup>();
    pause = &panel.AddComponent<game::PauseUI>();
    pause->pause = group;
    pause->gameplay = gameplay;
    // The panel starts switched off, so Pause has to work on an inactive object and switch it on
    // itself.
    panel.SetActive(false);
  }
  // Steps real frames of 1/60 s until `seconds` have passed.
  void Real(double seconds) { StepSeconds(seconds); }

  engine::GameObject* gameplay = nullptr;
  engine::CanvasGroup* group = nullptr;
  game::PauseUI* pause = nullptr;
};

// The checks fall at about 0.25, 0.47, 0.51, 0.76 and 1.02 s after Pause. The time scale eases to
// 0 in the first half second, and the panel fades in during the second half.
TEST_F(PauseTest, PauseEasesToAStandstillInHalfASecondThenShowsThePanel) {
  pause->Pause();
  EXPECT_TRUE(pause->gameObject().activeSelf());
  EXPECT_FALSE(gameplay->activeSelf());
  Real(0.25);
  const float half = engine::Time::timeScale();
  // Strictly between the two ends, which a jump straight to 0 would fail.
  EXPECT_GT(half, 0.0F);
  EXPECT_LT(half, 1.0F);
  EXPECT_EQ(group->alpha(), 0.0F);
  Real(0.22);
  EXPECT_EQ(group->alpha(), 0.0F) << "the panel waits 0.5 s";
  Real(0.04);
  EXPECT_EQ(engine::Time::timeScale(), 0.0F) << "within 0.5 s of real time";
  Real(0.25);
  EXPECT_GT(group->alpha(), 0.0F);
  Real(0.26);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0F);
  // Taken as a double and compared exactly, so even one frame of leaked game time would show.
  const double gameTime = engine::Time::timeAsDouble();
  Real(1.0);
  EXPECT_EQ(engine::Time::timeAsDouble(), gameTime) << "game time stands";

  // Resuming runs in the other order: the panel fades for 0.5 s, then the gameplay object returns
  // and the time scale climbs for 1 s. The checks fall at about 0.51, 1.01 and 1.56 s.
  pause->UnPause();
  Real(0.51);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0F);
  EXPECT_TRUE(gameplay->activeSelf());
  EXPECT_FALSE(pause->gameObject().activeSelf());
  Real(0.5);
  const float resuming = engine::Time::timeScale();
  EXPECT_GT(resuming, 0.0F);
  EXPECT_LT(resuming, 1.0F) << "resumes over 1 s";
  Real(0.55);
  EXPECT_EQ(engine::Time::timeScale(), 1.0F);
}

// Esc pressed again while the other tween is still running: the last choice holds.
TEST_F(PauseTest, PausingDuringAResumeOrResumingDuringAPauseEndsInTheLastChoice) {
  pause->Pause();
  // Longer than the 1 s a full pause takes, so the resume starts from a settled state.
  Real(1.1);
  pause->UnPause();
  // Still inside the 0.5 s fade, before the resume has switched the gameplay object back on.
  Real(0.2);
  pause->Pause();  // during the panel's fade-out
  // A full resume takes 1.5 s, so a leftover tween would have finished by now and shown itself in
  // the checks.
  Real(2.0);
  EXPECT_EQ(engine::Time::timeScale(), 0.0F);
  EXPECT_TRUE(pause->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 1.0F);
  EXPECT_FALSE(gameplay->activeSelf());

  pause->UnPause();
  // 0.5 s of fade plus 0.3 s of the one-second climb.
  Real(0.8);  // the time scale is easing up
  // Makes sure the second interruption really hits the climb; at 0 the test would only repeat the
  // first case.
  ASSERT_GT(engine::Time::timeScale(), 0.0F);
  pause->Pause();
  Real(2.0);
  EXPECT_EQ(engine::Time::timeScale(), 0.0F) << "no game running behind the panel";
  EXPECT_TRUE(pause->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 1.0F);

  pause->UnPause();
  Real(0.1);
  pause->UnPause();  // twice: the panel still fades out once
  Real(2.0);
  EXPECT_EQ(engine::Time::timeScale(), 1.0F);
  EXPECT_FALSE(pause->gameObject().activeSelf());
  EXPECT_TRUE(gameplay->activeSelf());
}

TEST_F(PauseTest, GoToMenuWithoutALoadingScreenLoadsSceneZeroAtNormalSpeed) {
  pause->Pause();
  Real(1.0);
  // The game must stand still here, or the check for normal speed after the load would prove
  // nothing.
  ASSERT_EQ(engine::Time::timeScale(), 0.0F);
  pause->GoToMenu();
  Step();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_EQ(engine::Time::timeScale(), 1.0F);
  // Longer than the half-second tween that eases to a standstill, so one that survived the load
  // would have pulled the time scale off 1.
  Real(1.0);
  EXPECT_EQ(engine::Time::timeScale(), 1.0F) << "the pause tweens died with the scene";
}

TEST_F(PauseTest, GoToMenuGoesThroughTheLoadingScreenWhenThereIsOne) {
  engine::GameObject& loadingObject =
      engine::GameObject::CreateWith<engine::RectTransform>("Loading");
  loadingObject.AddComponent<engine::Canvas>();
  auto& loading = loadingObject.AddComponent<game::LoadingScreen>();
  engine::GameObject& cover = Rect("Cover", loadingObject.transform()).gameObject();
  loading.loadingBackground = &cover.AddComponent<engine::CanvasGroup>();
  // Switched off at first, so that finding it active later shows the loading screen was used.
  cover.SetActive(false);
  // Gives the loading screen a frame to start before the pause menu needs it.
  Step();
  pause->GoToMenu();
  Step();
  EXPECT_TRUE(cover.activeSelf()) << "the loading screen took over";
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Drive") << "not loaded directly";
  // The change of scene comes a few frames after the cover, not together with it.
  Step(5);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Menu");
}

class TutorialTest : public game_gameplay_tests::GameplayTest {
 protected:
  // Makes pages with numbered texts and an empty hint, then hands them to the other Build.
  void Build(int pages, std::vector<engine::Vector2> anchors = {}) {
    auto content = std::make_shared<game::TutorialScriptable>();
    for (int i = 0; i < pages; ++i) {
      content->tutorialItems.push_back(
          {"page" + std::to_string(i), {}, "texto " + std::to_string(i)});
    }
    Build(content, std::move(anchors));
  }
  void Build(std::shared_ptr<game::TutorialScriptable> content,
             std::vector<engine::Vector2> anchors = {}) {
    // The test and the controller share one content object, so a test can edit a page or read a
    // hint after start-up.
    tutorial = content;
    engine::GameObject& canvasObject =
        engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvasObject.AddComponent<engine::Canvas>();
    engine::Transform& canvas = canvasObject.transform();
    auto& scorePanel = Rect("Score", canvas).gameObject().AddComponent<engine::CanvasGroup>();
    // Starts hidden, so an alpha of 1 later must come from the tutorial.
    scorePanel.alpha() = 0.0F;
    score = &Rect("ScoreUI", canvas).gameObject().AddComponent<game::ScoreUI>();
    score->scoreGroup = &scorePanel;
    intro = &Rect("Intro", canvas).gameObject();
    engine::RectTransform& area = Rect("Tutorial", canvas, {}, {1920.0F, 1080.0F});
    area.gameObject().AddComponent<engine::Image>();
    controller = &area.gameObject().AddComponent<game::TutorialController>();
    engine::RectTransform& dialog = Rect("Dialog", area);
    controller->DialogPanel = &dialog.gameObject().AddComponent<engine::CanvasGroup>();
    label = &Rect("Text", dialog).gameObject().AddComponent<engine::Text>();
    controller->description = label;
    controller->score = score;
    controller->tutorial = content;
    arrow = &Rect("Arrow", canvas);
    controller->tutorialArrow = arrow;
    controller->intro = intro;
    // Order matters: anchor i belongs to page i.
    for (const engine::Vector2 offset : anchors)
      controller->tutorialPoses.emplace_back(&Rect("Anchor", canvas, offset));
    // Start-up runs only after all references are set, since it already reads the pages and the
    // anchors.
    Step();
  }
  void Tap() {
    // The middle of the 1920×1080 screen, which the tutorial area covers completely.
    input.SetMousePosition({960.0F, 540.0F});
    input.ClickMouseButton(0);
    Step();
  }

  engine::ScriptedInputBackend& input = engine::Input::Script();
  std::shared_ptr<game::TutorialScriptable> tutorial;
  game::ScoreUI* score = nullptr;
  engine::GameObject* intro = nullptr;
  game::TutorialController* controller = nullptr;
  engine::Text* label = nullptr;
  engine::RectTransform* arrow = nullptr;
};

// With three pages, taps one and two move the text from "texto 0" to "texto 2" and the third tap
// closes the tutorial. maxSteps is therefore the index of the last page, 2, and not the number of
// pages.
TEST_F(TutorialTest, ATutorialOfNPagesClosesOnTheNthTap) {
  // With a single page the inner loop does not run, and the first tap already closes.
  for (const int pages : {1, 3}) {
    Build(pages);
    EXPECT_EQ(controller->maxSteps, pages - 1);
    EXPECT_EQ(score->scoreGroup->alpha(), 1.0F) << "the score panel shows during the tutorial";
    for (int tap = 1; tap < pages; ++tap) {
      EXPECT_EQ(label->text(), "texto " + std::to_string(tap - 1));
      Tap();
      ASSERT_TRUE(controller->gameObject().activeSelf()) << tap << " of " << pages;
    }
    EXPECT_EQ(controller->step, pages - 1);
    EXPECT_EQ(label->text(), "texto " + std::to_string(pages - 1));
    Tap();
    EXPECT_FALSE(controller->gameObject().activeSelf());
    EXPECT_FALSE(intro->activeSelf());
    EXPECT_EQ(score->scoreGroup->alpha(), 0.0F);
    // Removes the whole canvas, so the next round does not run beside the old controller and its
    // panels.
    engine::Destroy(controller->transform().root().gameObject());
    Step();
  }
}

TEST_F(TutorialTest, AnchorsSetTheHintsAndAPageWithoutOneLeavesTheArrow) {
  // Page 0 from an anchor 300 px right of centre, page 1 without a hint, page 2 a fixed one.
  Build(3, {{300.0F, 0.0F}});
  // Set after start-up and still used later, because the controller reads the hint from the shared
  // content when the page is on.
  tutorial->tutorialItems[2].hintPosition = {100.0F, 200.0F};
  // Start-up writes the anchor's screen position into the page itself: 960 + 300 = 1260 across,
  // 540 up.
  EXPECT_EQ(tutorial->tutorialItems[0].hintPosition, (engine::Vector2{1260.0F, 540.0F}));
  Step();
  EXPECT_EQ(arrow->position(), (engine::Vector3{1260.0F, 540.0F, 0.0F}));
  Tap();
  Step();
  EXPECT_EQ(arrow->position(), (engine::Vector3{1260.0F, 540.0F, 0.0F})) << "zero hint: stays";
  Tap();
  Step();
  EXPECT_EQ(arrow->position(), (engine::Vector3{100.0F, 200.0F, 0.0F}));
  // The dialog pops in on each tap.
  EXPECT_LT(controller->DialogPanel->alpha(), 1.0F);
  // Enough time for the pop-in to finish.
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(controller->DialogPanel->alpha(), 1.0F);
}

// Content that does not fit the scene: anchors without pages are logged and skipped, and a
// tutorial without pages shows nothing and closes on the first tap.
TEST_F(TutorialTest, AnchorsBeyondThePagesAndAnEmptyTutorialAreNotFatal) {
  // Anchor 0 finds page 0; anchor 1 has no page and is the one named in the log.
  Build(1, {{10.0F, 0.0F}, {20.0F, 0.0F}});
  EXPECT_TRUE(log().Contains("Tutorial anchor 1 has no page"));
  Tap();
  EXPECT_FALSE(controller->gameObject().activeSelf());
  engine::Destroy(controller->transform().root().gameObject());
  Step();

  Build(0, {{10.0F, 0.0F}});
  // Cleared by hand, so text written during the next two frames would be noticed.
  label->text() = "";
  Step(2);
  EXPECT_EQ(label->text(), "");
  Tap();
  EXPECT_FALSE(controller->gameObject().activeSelf());
}

TEST_F(TutorialTest, TheShippedTutorialIsPortugueseAndWalksToTheEnd) {
  const std::optional<game::TutorialScriptable> shipped = game::TutorialScriptable::Load();
  // Stops here when the content cannot be loaded, since the lines below read the optional's value.
  ASSERT_TRUE(shipped.has_value());
  ASSERT_GE(shipped->tutorialItems.size(), 3U);
  EXPECT_NE(shipped->tutorialItems[0].description.find("Toque"), std::string::npos);
  Build(std::make_shared<game::TutorialScriptable>(*shipped));
  const std::size_t pages = shipped->tutorialItems.size();
  // Taps once fewer than there are pages, which ends on the last page; 3 pages take 2 taps. Adding
  // to tap avoids subtracting from an unsigned count.
  for (std::size_t tap = 0; tap + 1 < pages; ++tap)
    Tap();
  EXPECT_EQ(label->text(), shipped->tutorialItems.back().description);
  Tap();
  EXPECT_FALSE(controller->gameObject().activeSelf());
}

TEST_F(TutorialTest, TheArrowPointsInwardFromItsQuarterAndPulses) {
  engine::GameObject& canvasObject =
      engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
  canvasObject.AddComponent<engine::Canvas>();
  engine::RectTransform& rect = Rect("Arrow", canvasObject.transform());
  // Placed slightly off the origin, so being moved onto it differs from being reset to zero and
  // can be recognised in the log.
  engine::RectTransform& center = Rect("Center", canvasObject.transform(), {5.0F, 5.0F});
  auto& pointer = rect.gameObject().AddComponent<game::TutorialArrow>();
  pointer.rect = &rect;
  pointer.center = &center;
  struct Case {
    engine::Vector2 at;
    float angle;
    bool bottom;
  };
  // One case for each quarter: right of centre gives negative angles and left gives positive ones,
  // 45° in the upper half and 135° in the lower. An x of 0 counts as left.
  for (const Case c :
       {Case{{100.0F, 100.0F}, -45.0F, false}, Case{{100.0F, -100.0F}, -135.0F, true},
        Case{{-100.0F, 100.0F}, 45.0F, false}, Case{{0.0F, -100.0F}, 135.0F, true}}) {
    // Each frame moves the arrow onto the centre, so its quarter has to be set again before every
    // step.
    rect.SetAnchoredPosition(c.at);
    Step();
    EXPECT_EQ(pointer.angles.z, c.angle) << c.at.x << "," << c.at.y;
    EXPECT_EQ(pointer.bottom, c.bottom);
    EXPECT_EQ(rect.localPosition(), center.localPosition()) << "moved onto the centre";
  }
  // A second of frames lets the pulse grow close to its full size.
  StepSeconds(1.0);
  EXPECT_TRUE(log().Contains("(5.0, 5.0, 0.0)")) << "the arrow's place is logged";
  EXPECT_GT(rect.localScale().x, 1.4F) << "pulsing to 1.5";
}

class AmbientLightingTest : public testing_support::EngineTest {};

TEST_F(AmbientLightingTest, PublishesTheProbesOrItsOwnCubeMap) {
  // The two textures have different names, so the published name tells which source was used.
  for (const bool fromProbe : {false, true}) {
    // Clears what the previous round published, which could otherwise pass for this round's
    // result.
    engine::ShaderGlobals::ResetForTests();
    engine::GameObject& object = engine::GameObject::Create("Lighting");
    auto& probe = object.AddComponent<engine::ReflectionProbe>();
    probe.texture = std::make_shared<engine::Texture>("ProbeCube", 4, 4);
    auto& lighting = object.AddComponent<game::AmbientLighting>();
    lighting.reflection = std::make_shared<engine::Texture>("SkyCube", 4, 4);
    lighting.probe = &probe;
    lighting.fromProbe = fromProbe;
    Step();
    EXPECT_EQ(engine::ShaderGlobals::GetGlobalTexture("_reflection"),
              fromProbe ? "ProbeCube" : "SkyCube");
    // The old object must be gone before the next round, or two of them could publish to the same
    // global.
    engine::Destroy(object);
    Step();
  }
}

}  // namespace
