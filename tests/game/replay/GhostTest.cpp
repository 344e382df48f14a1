/*
 * Checks how the best run so far is recorded and played back as a ghost. GhostTrack is tested
 * alone by feeding it timed poses with a score: a score that falls to 0 closes the run, which
 * replaces the best if it scored higher. GhostCar is tested in a stepped engine on a car built
 * here, with a subclass whose score the test sets, so moving the car and then dropping the score
 * to 0 scripts a whole run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/replay/GhostCar.h"
#include "game/replay/GhostTrack.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using game::GhostTrack;

// Feeds one run: `frames` poses along +x at 1 m a frame (50 Hz) starting at `x0`, scoring up to
// `score`, then the frame where the score falls back to 0.
void FeedRun(GhostTrack& track, float& time, float x0, int frames, float score) {
  // The score climbs in equal parts and reaches `score` on the last pose: 50 frames up to 300 give
  // 6, 12 and so on. The time is the caller's and moves on, so the next run starts later.
  for (int i = 0; i < frames; ++i) {
    track.Sample(time, {x0 + static_cast<float>(i), 0, 0}, Quaternion::Identity(),
                 score * static_cast<float>(i + 1) / static_cast<float>(frames));
    time += 0.02F;
  }
  // This pose ends the run without belonging to it, which is why a run of 50 frames keeps 50
  // samples.
  track.Sample(time, {0, 0, 0}, Quaternion::Identity(), 0.0F);
  time += 0.02F;
}

TEST(GhostTrackTest, KeepsTheBestRunAndOnlyABetterOneReplacesIt) {
  GhostTrack track;
  float time = 0.0F;
  EXPECT_FALSE(track.hasBest());
  FeedRun(track, time, 100.0F, 1, 900.0F);  // one pose is no track
  EXPECT_FALSE(track.hasBest());

  FeedRun(track, time, 0.0F, 50, 300.0F);
  ASSERT_TRUE(track.hasBest());
  EXPECT_FLOAT_EQ(track.bestScore(), 300.0F);
  EXPECT_EQ(track.best().size(), 50U);
  const int first = track.bestVersion();

  FeedRun(track, time, 1000.0F, 80, 200.0F);  // worse: the first run stays
  EXPECT_FLOAT_EQ(track.bestScore(), 300.0F);
  EXPECT_FLOAT_EQ(track.best().front().position.x, 0.0F);
  EXPECT_EQ(track.bestVersion(), first);

  FeedRun(track, time, 2000.0F, 30, 300.0F);  // only as good: stays
  EXPECT_FLOAT_EQ(track.best().front().position.x, 0.0F);

  // Shorter than the best but higher in score: length does not count. The samples in progress are
  // emptied when the run closes.
  FeedRun(track, time, 5000.0F, 20, 500.0F);
  EXPECT_FLOAT_EQ(track.bestScore(), 500.0F);
  EXPECT_FLOAT_EQ(track.best().front().position.x, 5000.0F);
  EXPECT_EQ(track.best().size(), 20U);
  EXPECT_GT(track.bestVersion(), first);
  EXPECT_EQ(track.currentSamples(), 0U);
}

TEST(GhostTrackTest, ALongRunKeepsOnlyItsFirstFiveMinutes) {
  GhostTrack track;
  float time = 0.0F;
  // Poses past the limit are dropped but the score is still followed: 1000 is reached on the very
  // last frame, 500 after the last pose kept.
  FeedRun(track, time, 0.0F, static_cast<int>(GhostTrack::kMaxSamples) + 500, 1000.0F);
  ASSERT_TRUE(track.hasBest());
  EXPECT_EQ(track.best().size(), GhostTrack::kMaxSamples);
  EXPECT_FLOAT_EQ(track.best().front().position.x, 0.0F);
  EXPECT_FLOAT_EQ(track.bestScore(), 1000.0F);
}

TEST(GhostTrackTest, PosesBlendBetweenSamplesAndLoop) {
  GhostTrack track;
  const Quaternion turned = Quaternion::Euler({0, 90, 0});
  track.Sample(10.0F, {0, 0, 0}, Quaternion::Identity(), 1.0F);
  track.Sample(11.0F, {10, 0, 0}, turned, 2.0F);
  track.Sample(13.0F, {10, 0, 20}, turned, 3.0F);
  // Closes the run. The duration goes from the first to the last kept sample, 13 - 10 = 3, without
  // this one.
  track.Sample(13.02F, {}, Quaternion::Identity(), 0.0F);
  ASSERT_FLOAT_EQ(track.bestDuration(), 3.0F);

  struct Case {
    float seconds;
    Vector3 position;
    float yaw;
  };
  // At 2.0 the pose lies halfway between the samples at 1 and 3, so z is 10. 3.5 wraps to 0.5, and
  // -0.5 wraps to 2.5, three quarters of the way from z 0 to 20, hence 15.
  const Case cases[] = {
      {0.0F, {0, 0, 0}, 0.0F},     {0.5F, {5, 0, 0}, 45.0F}, {1.0F, {10, 0, 0}, 90.0F},
      {2.0F, {10, 0, 10}, 90.0F},  {3.5F, {5, 0, 0}, 45.0F},  // looped
      {-0.5F, {10, 0, 15}, 90.0F},
  };
  for (const Case& c : cases) {
    const game::GhostPose pose = track.PoseAt(c.seconds);
    EXPECT_NEAR(Vector3::Distance(pose.position, c.position), 0.0F, 1e-3F) << c.seconds;
    EXPECT_NEAR(Quaternion::Angle(pose.rotation, Quaternion::Euler({0, c.yaw, 0})), 0.0F, 0.1F)
        << c.seconds;
  }
}

// The ghost on a hand-made car whose run the test scripts.
class ScriptedGhost : public game::GhostCar {
 public:
  float score = 0.0F;

 protected:
  float CurrentScore() const override { return score; }
};

class GhostCarTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    engine::GameObject& root = engine::GameObject::Create("PlayerCar");
    // Kinematic, so physics does not move the car from where Frame puts it. The rigidbody and
    // collider also give the ghost something to leave out, and the mesh sits 0.5 up to show that
    // offsets are kept.
    root.AddComponent<engine::Rigidbody>().isKinematic = true;
    root.AddComponent<engine::BoxCollider>();
    engine::GameObject& bodyMesh = engine::GameObject::Create("Body", &root.transform());
    bodyMesh.transform().SetLocalPosition({0, 0.5F, 0});
    bodyMesh.AddComponent<engine::MeshFilter>().sharedMesh() = std::make_shared<engine::Mesh>();
    paint = std::make_shared<engine::Material>();
    paint->SetColor({0.8F, 0.1F, 0.1F, 1.0F});
    bodyMesh.AddComponent<engine::MeshRenderer>().SetSharedMaterial(paint);
    car = &root.transform();
    ghost = &engine::GameObject::Create("Ghost").AddComponent<ScriptedGhost>();
    ghost->car = engine::Ref<engine::Transform>(*car);
  }

  // One frame with the car at `x` metres along the street.
  void Frame(float x) {
    car->SetPosition({x, 0, 0});
    Step();
  }

  engine::Transform* car = nullptr;
  ScriptedGhost* ghost = nullptr;
  std::shared_ptr<engine::Material> paint;
};

TEST_F(GhostCarTest, ReplaysTheBestRunSeeThroughAndWithoutABodyWhileShown) {
  ghost->score = 50.0F;
  for (int i = 0; i < 60; ++i)
    Frame(static_cast<float>(i));
  ghost->score = 0.0F;
  Frame(500.0F);
  ASSERT_TRUE(ghost->track().hasBest());
  EXPECT_EQ(ghost->body(), nullptr) << "off by default: nothing is made";

  engine::Input::Script().TapKey(engine::KeyCode::kG);
  Frame(500.0F);
  ASSERT_TRUE(ghost->shown());
  engine::GameObject* body = ghost->body();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->activeSelf());
  EXPECT_EQ(body->name, game::GhostCar::kObjectName);
  // From the run's start, not where the car is.
  EXPECT_NEAR(body->transform().position().x, 0.0F, 1e-3F);
  // Taken after the frame that put the ghost at the run's start, so the time since then is the
  // time into the run.
  const float startedAt = engine::Time::time();

  for (int i = 0; i < 20; ++i)
    Frame(500.0F);
  const float into = engine::Time::time() - startedAt;
  EXPECT_NEAR(body->transform().position().x, ghost->track().PoseAt(into).position.x, 1e-3F);
  EXPECT_GT(body->transform().position().x, 5.0F);

  // Meshes only, see-through copies; the car's own paint is left alone.
  EXPECT_TRUE(body->GetComponentsInChildren<engine::Collider>(true).empty());
  EXPECT_TRUE(body->GetComponentsInChildren<engine::Rigidbody>(true).empty());
  const auto pieces = body->GetComponentsInChildren<engine::MeshRenderer>(true);
  ASSERT_EQ(pieces.size(), 1U);
  EXPECT_NEAR(pieces[0]->transform().position().y - body->transform().position().y, 0.5F, 1e-3F);
  ASSERT_TRUE(pieces[0]->sharedMaterial());
  // The red is kept and the alpha differs, so the ghost has a material of its own; editing the
  // shared one would have made the car see-through as well.
  EXPECT_FLOAT_EQ(pieces[0]->sharedMaterial()->color().a, game::GhostCar::kAlpha);
  EXPECT_FLOAT_EQ(pieces[0]->sharedMaterial()->color().r, 0.8F);
  EXPECT_FLOAT_EQ(paint->color().a, 1.0F);

  engine::Input::Script().TapKey(engine::KeyCode::kG);
  Frame(500.0F);
  EXPECT_FALSE(ghost->shown());
  EXPECT_FALSE(body->activeSelf());
}

TEST_F(GhostCarTest, ABetterRunRestartsTheGhostOnIt) {
  // Shown before there is a run to replay; there has to be a body once the first run closes.
  ghost->SetShown(true);
  ghost->score = 50.0F;
  for (int i = 0; i < 30; ++i)
    Frame(static_cast<float>(i));
  ghost->score = 0.0F;
  Frame(0.0F);
  ASSERT_NE(ghost->body(), nullptr);
  ghost->score = 90.0F;
  for (int i = 0; i < 30; ++i)
    Frame(1000.0F + static_cast<float>(i));
  ghost->score = 0.0F;
  Frame(0.0F);
  EXPECT_FLOAT_EQ(ghost->track().bestScore(), 90.0F);
  // The first run lay between x 0 and 29, so exactly 1000 in the frame that closes the better run
  // means the ghost starts over on it at once.
  EXPECT_NEAR(ghost->body()->transform().position().x, 1000.0F, 1e-3F);
}

}  // namespace
