/*
 * Tests the score rules by running the engine frame by frame and checking points, coins, panels
 * and sounds after each stretch. Build makes a scene in which the score system finds its car
 * through the camera, and scripted slip and speed readings then stand in for driving. Those
 * readings stay in force until a test changes them, so a plain StepSeconds goes on scoring or
 * idling as before. Runs end through Crash, called by a test, by the system's own timeout or by a
 * collision of the real car. The last tests leave readings unset or drive the car for real, to
 * cover the path from physics to score.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Save.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"
#include "game/store/AnimatedCoinsUI.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace {

using game::ScoreSystem;
using game::ScoreUI;

// The score rules on readings the test sets exactly (a threshold cannot be hit exactly by
// driving); without a set reading the real car is read.
class ScriptedScore : public ScoreSystem {
 public:
  // While empty, the base class reads the car. A set value is returned for whichever wheel is
  // asked about.
  std::optional<float> slip;   // both rear wheels
  std::optional<float> speed;  // per hour
  int banked = 0;              // Crash calls that ended a run

  // Counts before calling the base, which sets the score back to 0. A call at 0 points is passed
  // on but not counted, so banked stays at 0 when there was no run to end.
  void Crash(bool force) override {
    if (score() != 0.0F) ++banked;
    ScoreSystem::Crash(force);
  }

 protected:
  float SidewaysSlip(std::size_t wheel) const override {
    return slip ? *slip : ScoreSystem::SidewaysSlip(wheel);
  }
  float SpeedPerHour() const override { return speed ? *speed : ScoreSystem::SpeedPerHour(); }
};

// The pointers are plain views of objects in the engine's scene, valid once Build has run. A
// second Build points them at the new objects, so a test that builds repeatedly must destroy the
// old ones it no longer wants first.
class ScoreTest : public game_gameplay_tests::GameplayTest {
 protected:
  // The player's car, the save, the coin counter, the two panels, the audio and the system.
  void Build(bool withSave = true) {
    if (withSave) engine::GameObject::Create("Save").AddComponent<game::Save>();
    car = &SpawnCar();
    engine::GameObject& cameraRig = engine::GameObject::Create("Camera");
    auto& camera = cameraRig.AddComponent<Mavren::CarCamera>();
    // The score system is not given a car below. It takes the one the camera holds, so the camera
    // has to be set up before the first step.
    camera.Initialize(engine::Ref<kit::VehicleController>(*car));

    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    const auto child = [&](const char* name) -> engine::GameObject& {
      return engine::GameObject::CreateWith<engine::RectTransform>(name, &canvas.transform());
    };
    engine::GameObject& coinsObject = child("Coins");
    coins = &coinsObject.AddComponent<game::AnimatedCoinsUI>();
    coins->coinsTxt = &coinsObject.AddComponent<engine::Text>();

    panel = &child("ScorePresenter").AddComponent<ScoreUI>();
    scoreGroup = &child("ScorePanel").AddComponent<engine::CanvasGroup>();
    // Both groups start hidden, so an alpha above 0 later in a test is the presenter's doing.
    scoreGroup->alpha() = 0.0F;
    resultGroup = &child("ResultPanel").AddComponent<engine::CanvasGroup>();
    resultGroup->alpha() = 0.0F;
    panel->scoreGroup = scoreGroup;
    panel->resultGroup = resultGroup;
    panel->drift = child("Drift");
    panel->speed = child("Speed");
    panel->score = &child("Score").AddComponent<engine::Text>();
    panel->crashedScore = &child("Result").AddComponent<engine::Text>();

    engine::GameObject& audioObject = engine::GameObject::Create("ScoreAudio");
    audio = &audioObject.AddComponent<engine::AudioSource>();
    // Keeps the source silent until the score system starts it, so isPlaying tells only of the
    // system.
    audio->playOnAwake = false;
    engine::GameObject& systemObject = engine::GameObject::Create("ScoreSystem");
    score = &systemObject.AddComponent<ScriptedScore>();
    score->ui = panel;
    score->audioSource = audio;
    score->scoreClip = engine::AudioClip::Create("score", 88200, 1, 44100);      // 2 s
    score->timeoutClip = engine::AudioClip::Create("timeout", 22050, 1, 44100);  // 0.5 s
    score->animatedCoins = coins;
    Step(2);  // everything started; the car settles
  }

  // Frames of `seconds` at 60 per second with the readings given.
  void Hold(std::optional<float> slip, std::optional<float> speed, double seconds) {
    score->slip = slip;
    score->speed = speed;
    StepSeconds(seconds);
  }
  // One frame of exactly `seconds` of game time.
  void Frame(float slip, float speed, float seconds) {
    score->slip = slip;
    score->speed = speed;
    // Lets a single long frame count whole, such as the 0.84 s one that makes 250.9 points,
    // instead of being cut to a smaller limit. The raised limit stays in place after the call.
    engine::Time::maximumDeltaTime() = 1.0F;
    engine().Step(seconds);
  }
  const std::string& label() const { return panel->score->text(); }

  game::CustomCarController* car = nullptr;
  game::AnimatedCoinsUI* coins = nullptr;
  ScoreUI* panel = nullptr;
  engine::CanvasGroup* scoreGroup = nullptr;
  engine::CanvasGroup* resultGroup = nullptr;
  engine::AudioSource* audio = nullptr;
  ScriptedScore* score = nullptr;
};

// Measured against the limits of 0.5 for slip and 100 for speed: kStill is under, kDrift and kFast
// are over.
constexpr float kStill = 0.0F;
constexpr float kDrift = 0.8F;
constexpr float kFast = 130.0F;

// Each condition alone gives 2 s x 150 = 300 points and both together 600. Slip to the other side
// counts the same, since its size matters and not its sign.
TEST_F(ScoreTest, TwoSecondsPayHundredFiftyAPointPerSecondForEachConditionHeld) {
  struct Case {
    float slip;
    float speed;
    float points;
    bool driftShown;
    bool speedShown;
  };
  for (const Case c :
       {Case{kDrift, kFast, 600.0F, true, true}, Case{kDrift, 20.0F, 300.0F, true, false},
        Case{-kDrift, 20.0F, 300.0F, true, false}, Case{kStill, kFast, 300.0F, false, true}}) {
    Build();
    Hold(c.slip, c.speed, 2.0);
    EXPECT_NEAR(score->score(), c.points, 0.01F) << c.slip << " " << c.speed;
    // The label shows the nearest whole number, while the score itself keeps its fraction.
    EXPECT_EQ(label(), std::to_string(std::lround(score->score())));
    EXPECT_EQ(panel->drift->activeSelf(), c.driftShown);
    EXPECT_EQ(panel->speed->activeSelf(), c.speedShown);
    EXPECT_TRUE(panel->activated);
    // The old car and score system go before the next case builds its own, so that they do not
    // take part in it.
    engine::Destroy(car->gameObject());
    engine::Destroy(score->gameObject());
    Step();
  }
}

// Both limits are strict: 0.5 and 100 themselves give nothing, while the closest float above each
// does. Slip is tested on both sides of 0.
TEST_F(ScoreTest, ExactlyTheThresholdDoesNotScoreAndTheNextFloatDoes) {
  Build();
  const float justOverSlip = std::nextafter(0.5F, 1.0F);
  const float justOverSpeed = std::nextafter(100.0F, 200.0F);
  struct Case {
    float slip;
    float speed;
    bool scores;
  };
  for (const Case c : {Case{0.5F, 20.0F, false}, Case{-0.5F, 20.0F, false},
                       Case{kStill, 100.0F, false}, Case{justOverSlip, 20.0F, true},
                       Case{-justOverSlip, 20.0F, true}, Case{kStill, justOverSpeed, true}}) {
    // Compares with the score just before the case, so the check does not depend on the run
    // starting at 0.
    const float before = score->score();
    Hold(c.slip, c.speed, 0.1);
    EXPECT_EQ(score->score() > before, c.scores) << c.slip << " " << c.speed;
    Hold(kStill, 0.0F, 0.0);
    // Ends the run between cases. The 0.1 s held gives about 15 points, too few to pay coins.
    score->Crash(false);
  }
}

// The pay limit is strict too: 2/3 s at 150 a second is 100 points and pays 0, while 0.67 s gives
// 100.5 and pays 100. The fraction is dropped and not rounded, so 250.9 points pay 250.
TEST_F(ScoreTest, BankedRunsAbove100PayTheirWholePoints) {
  Build();
  struct Case {
    float slip;
    float seconds;  // one frame
    float points;
    int coins;
  };
  // 150 or 300 points a second over a single frame give the exact totals.
  for (const Case c : {Case{kStill, 2.0F / 3.0F, 100.0F, 0}, Case{kStill, 0.67F, 100.5F, 100},
                       Case{kDrift, 250.9F / 300.0F, 250.9F, 250}}) {
    // The coin total carries over from case to case, so only the difference is checked.
    const int before = game::Save::coins();
    Frame(c.slip, kFast, c.seconds);
    ASSERT_FLOAT_EQ(score->score(), c.points);
    score->Crash(false);
    EXPECT_EQ(game::Save::coins() - before, c.coins) << c.points;
    EXPECT_EQ(score->score(), 0.0F);
    Hold(kStill, 0.0F, 0.1);
  }
}

// The run reaches about 300 points, well over the pay limit, so the missing save is the only
// reason nothing is paid.
TEST_F(ScoreTest, WithoutASaveARunIsShownAndResetButPaysNothing) {
  Build(false);
  Hold(kDrift, kFast, 1.0);
  score->Crash(false);
  EXPECT_EQ(score->score(), 0.0F);
  EXPECT_TRUE(panel->transitioning);
}

TEST_F(ScoreTest, ARunIsBankedOnceFiveSecondsAfterTheLastScoringFrame) {
  Build();
  Hold(kDrift, kFast, 1.0);
  const int before = game::Save::coins();
  // Stops 0.1 s short of the 5 s limit; the 0.2 s further down carries it across.
  Hold(kStill, 0.0F, 4.9);
  EXPECT_EQ(score->banked, 0);
  const float points = score->score();
  EXPECT_NEAR(points, 300.0F, 0.01F) << "kept while timing out";
  Hold(kStill, 0.0F, 0.2);
  EXPECT_EQ(score->banked, 1);
  EXPECT_TRUE(score->crashed());
  EXPECT_EQ(game::Save::coins() - before, static_cast<int>(points));
  // The timeout is now below 0 and goes on falling to about -10. With the score at 0, this must
  // not bank a second run.
  Hold(kStill, 0.0F, 10.0);
  EXPECT_EQ(score->banked, 1);
  EXPECT_LT(score->timeout(), -9.0F) << "keeps counting below 0";

  // Scoring again while timing out keeps the points and stops the blinking.
  Hold(kDrift, 20.0F, 1.0);
  // Uses 3 of the 5 s. Blinking starts with 4 s left, so the panel blinks by now.
  Hold(kStill, 0.0F, 3.0);
  EXPECT_TRUE(panel->blinking());
  Hold(kDrift, 20.0F, 0.5);
  EXPECT_FALSE(panel->blinking());
  // 1 s and then 0.5 s of drift at 150 a second make 150 + 75 = 225, so the pause cost nothing.
  EXPECT_NEAR(score->score(), 225.0F, 0.01F);
  EXPECT_EQ(score->timeout(), 5.0F);
}

TEST_F(ScoreTest, ACollisionAtZeroShowsNothingAndTheIdleLabelReadsZero) {
  Build();
  Hold(kStill, 0.0F, 1.0);
  EXPECT_EQ(label(), "0");
  // A marker text: if the crash wrote a result, even "0", it would be replaced.
  panel->crashedScore->text() = "untouched";
  score->Crash(false);
  StepSeconds(1.0);
  EXPECT_FALSE(panel->transitioning);
  EXPECT_EQ(panel->crashedScore->text(), "untouched");
  EXPECT_EQ(resultGroup->alpha(), 0.0F);
  EXPECT_EQ(score->banked, 0);
}

TEST_F(ScoreTest, NothingAccruesOrTimesOutWhilePaused) {
  Build();
  Hold(kDrift, kFast, 0.5);
  const float points = score->score();
  // Frames still run at time scale 0 but no game time passes. The 10 s held below would otherwise
  // use up the 5 s timeout twice over.
  engine::Time::timeScale() = 0.0F;
  Hold(kDrift, kFast, 2.0);
  EXPECT_EQ(score->score(), points);
  Hold(kStill, 0.0F, 10.0);
  EXPECT_EQ(score->timeout(), 5.0F);
  EXPECT_EQ(score->banked, 0);
  // The time scale is global, so it is put back before the test ends.
  engine::Time::timeScale() = 1.0F;
}

TEST_F(ScoreTest, TheScoreLoopsAndTheTimeoutTicksAsTheRunEnds) {
  Build();
  Hold(kDrift, kFast, 0.5);
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_EQ(audio->clip, score->scoreClip);
  EXPECT_TRUE(audio->loop);
  EXPECT_FLOAT_EQ(audio->pitch, 0.74F);
  EXPECT_FALSE(panel->blinking());

  // The first second after scoring: whatever starts is cut on the next frame.
  score->slip = kStill;
  score->speed = 0.0F;
  // Three single frames show the order: the first stops the score loop, the second starts the
  // timeout clip, the third cuts it again.
  Step();
  EXPECT_FALSE(audio->isPlaying()) << "the loop ends at once";
  Step();
  EXPECT_TRUE(audio->isPlaying());
  EXPECT_EQ(audio->clip, score->timeoutClip);
  EXPECT_FALSE(audio->loop);
  EXPECT_FLOAT_EQ(audio->pitch, 1.0F);
  Step();
  EXPECT_FALSE(audio->isPlaying());
  // With the three frames above this makes 0.95 s idle, just over 4 s left, so no blinking yet.
  StepSeconds(0.9);
  EXPECT_FALSE(panel->blinking());

  // From 4 s left the tick plays through and restarts, and the panel blinks.
  StepSeconds(0.2);
  EXPECT_TRUE(panel->blinking());
  // About 1.45 s idle: a tick begun at the 4 s mark is some 0.45 s into its 0.5 s clip and still
  // sounds.
  StepSeconds(0.3);
  EXPECT_TRUE(audio->isPlaying()) << "not cut any more";
}

TEST_F(ScoreTest, ThePanelShowsFromTheSecondScoringFrameAndTheResultFollowsTheRun) {
  Build();
  panel->TimeoutMode(true);
  EXPECT_FALSE(panel->blinking()) << "no blinking while the panel is hidden";
  Hold(kStill, kFast, 1.0 / 60.0);
  EXPECT_FALSE(panel->activated) << "the first frame's 2.5 points";
  Hold(kStill, kFast, 1.0 / 60.0);
  EXPECT_TRUE(panel->activated);
  // The fast reading is still set, so the run goes on while the panel fades in.
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(scoreGroup->alpha(), 1.0F);

  score->slip = kStill;
  score->speed = 0.0F;
  score->Crash(false);
  EXPECT_EQ(panel->crashedScore->text(), panel->score->text());
  // The result starts at half size and grows to full size while it fades in.
  EXPECT_FLOAT_EQ(resultGroup->transform().localScale().x, 0.5F);
  EXPECT_TRUE(panel->transitioning);
  // The next run starts at once; the panel cannot come back during the 0.25 s fade.
  panel->ActivateScore();
  EXPECT_FALSE(panel->activated);
  StepSeconds(0.3);
  EXPECT_FALSE(panel->transitioning);
  EXPECT_FLOAT_EQ(scoreGroup->alpha(), 0.0F);
  // Counted from the crash, the checks fall at 0.3 s (score panel gone), 1.4 s (result fully
  // shown), 3.1 s (still held, as the hold ends near 3.25 s) and 3.8 s (gone).
  StepSeconds(1.1);
  EXPECT_FLOAT_EQ(resultGroup->alpha(), 1.0F);
  EXPECT_NEAR(resultGroup->transform().localScale().x, 1.0F, 1e-4F);
  StepSeconds(1.7);
  EXPECT_FLOAT_EQ(resultGroup->alpha(), 1.0F) << "held until 3 s after the score panel faded";
  StepSeconds(0.7);
  EXPECT_FLOAT_EQ(resultGroup->alpha(), 0.0F);
}

// No scripted readings: model 0 at 60 km/h pulls the handbrake with full lock and its rear
// wheels' real slip scores as a drift (the speed never passes 100).
TEST_F(ScoreTest, AHandbrakeDriftOfARealCarScoresDriftPoints) {
  Build();
  EXPECT_EQ(score->controller.Get(), car) << "taken from the camera's car";
  car->input() = kit::VehicleInput{0.0F, 1.0F, false, false};
  // Gives up after 900 frames, 15 s, so a car that never gets up to speed fails the assertion
  // below instead of looping forever.
  for (int i = 0; i < 900 && car->speedPerHour() < 60.0F; ++i)
    Step();
  ASSERT_GE(car->speedPerHour(), 60.0F);
  EXPECT_EQ(score->score(), 0.0F) << "straight acceleration does not slide";
  car->input() = kit::VehicleInput{1.0F, 0.0F, true, false};
  bool drifted = false;
  for (int i = 0; i < 60; ++i) {
    Step();
    // Remembers a drift seen in any frame, since the car may have stopped sliding by the end of
    // the second.
    drifted = drifted || panel->drift->activeSelf();
    ASSERT_FALSE(panel->speed->activeSelf());
  }
  EXPECT_TRUE(drifted);
  EXPECT_GT(score->score(), 40.0F) << "over a quarter of a second of drift";
  EXPECT_EQ(label(), std::to_string(std::lround(score->score())));
}

TEST_F(ScoreTest, AMissingCarIsTakenAgainFromTheCameraWithoutWritingTheLabel) {
  Build();
  score->Crash(false);
  engine::Destroy(car->gameObject());
  Step();
  panel->score->text() = "stale";
  // These readings would score at once if the system went on without a car, so 0 points and the
  // untouched label show that it stops before using them.
  Hold(kDrift, kFast, 0.5);
  EXPECT_EQ(score->score(), 0.0F);
  EXPECT_EQ(label(), "stale");
  game::CustomCarController& next = SpawnCar({10.0F, 0.0F, 0.0F});
  // Only the camera is told of the new car; the score system has to pick it up from there by
  // itself.
  engine::FindObjectOfType<Mavren::CarCamera>()->Initialize(
      engine::Ref<kit::VehicleController>(next));
  Hold(kDrift, kFast, 0.5);
  EXPECT_EQ(score->controller.Get(), &next);
  EXPECT_GT(score->score(), 100.0F);
}

// The whole crash path on a real car: its damage controller's collision reaches the scene's
// score system through Customs and banks the run inside the physics step's callback; still
// scoring, the next run starts from 0.
TEST_F(ScoreTest, DrivingIntoAWallBanksTheRunThroughTheCarsCollisionCallback) {
  Build();
  engine::GameObject& wall = engine::GameObject::Create("Wall");
  wall.transform().SetPosition(car->transform().position() + car->transform().forward() * 25.0F +
                               engine::Vector3{0.0F, 1.0F, 0.0F});
  // Turned like the car, so the car meets the broad face squarely.
  wall.transform().SetRotation(car->transform().rotation());
  wall.AddComponent<engine::BoxCollider>().size = engine::Vector3{20.0F, 2.0F, 1.0F};
  score->speed = kFast;  // the reading says fast; the car itself drives at a crawl
  score->slip = kStill;
  car->input() = kit::VehicleInput{0.0F, 1.0F, false, false};
  float before = 0.0F;
  // At most 10 s of driving; the loop ends in the frame whose collision banks the run.
  for (int i = 0; i < 600 && score->banked == 0; ++i) {
    // Read before the step, because the crash inside it resets the score. The result text matches
    // this number since the collision comes before that frame's points are added.
    before = score->score();
    Step();
  }
  ASSERT_EQ(score->banked, 1) << "the wall was hit";
  EXPECT_GT(before, 100.0F);
  EXPECT_TRUE(panel->transitioning);
  EXPECT_LT(score->score(), 10.0F) << "a new run from 0";
  EXPECT_EQ(panel->crashedScore->text(), std::to_string(std::lround(before)));
}

}  // namespace
