/*
 * Drives the police icon on the minimap with real frames, then probes the view cone with single
 * calls. The marker reads the police transform and writes to UI objects handed to it: the icon's
 * place, the colour of one image and the rotation of another. The cone test needs no frames,
 * because TargetOnFov answers from the transforms at the moment of the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/AIFov.h"
#include "game/gameplay/CopMarker.h"
#include "game/navigation/MinimapController.h"
#include "tests/support/EngineFixture.h"

namespace gameplay_tests {
namespace {

using CopMarkerTest = testing_support::EngineTest;

TEST_F(CopMarkerTest, BlinksRedThenBlueSpinsHalfATurnASecondAndFollowsTheCar) {
  engine::GameObject& mapObject = engine::GameObject::CreateWith<engine::RectTransform>("Minimap");
  auto& minimap = mapObject.AddComponent<game::MinimapController>();
  minimap.scale = 1000.0F;
  engine::RectTransform& icon = engine::RectTransform::CreateChild("CopIcon", mapObject.transform(),
                                                                   {0.0F, 0.0F}, {40.0F, 40.0F});
  engine::RectTransform& light =
      engine::RectTransform::CreateChild("Light", icon, {0.0F, 0.0F}, {40.0F, 40.0F});
  engine::RectTransform& spin =
      engine::RectTransform::CreateChild("Spot", icon, {0.0F, 0.0F}, {40.0F, 40.0F});
  engine::GameObject& police = engine::GameObject::Create("Police");
  police.transform().SetPosition({500.0F, 0.0F, -500.0F});

  auto& marker = icon.gameObject().AddComponent<game::CopMarker>();
  marker.rect = engine::Ref<engine::RectTransform>(icon);
  marker.indicator = engine::Ref<engine::Image>(light.gameObject().AddComponent<engine::Image>());
  marker.spot = engine::Ref<engine::Image>(spin.gameObject().AddComponent<engine::Image>());
  marker.target = engine::Ref<engine::Transform>(police.transform());

  struct Sample {
    double at;  // s of frames run
    bool blue;
  };
  double run = 0.0;
  // <skip>
  for (const Sample s :
       {Sample{0.5, false}, Sample{1.5, true}, Sample{2.5, false}, Sample{3.25, true}}) {
    // Sample times count from the start, so only the difference is run: 0.5, 1, 1 and 0.75 s. Each
    // sample lies at least a quarter second from a whole second, where the colour changes, so a
    // frame of rounding cannot flip it.
    StepSeconds(s.at - run);
    run = s.at;
    SCOPED_TRACE(marker.time);
    EXPECT_EQ(marker.indicator->color(), s.blue ? engine::Color::Blue() : engine::Color::Red());
    const float angle = spin.localEulerAngles().z;
    // Both sides are brought into one turn, since the engine may report an angle as negative: at
    // 1.5 s, −90° and 270° both compare as 270°. The marker's own time is used because whole
    // frames rarely end exactly on the sample time.
    EXPECT_NEAR(std::fmod(angle + 360.0F, 360.0F), std::fmod(marker.time * 180.0F, 360.0F), 0.05F);
  }
  // The tolerance is a little more than one frame of 1/60 s.
  EXPECT_NEAR(marker.time, 3.25F, 0.02F);
  // (500, −500) of ±1000 m maps to three quarters across, one quarter up the 1024 square.
  EXPECT_NEAR(icon.localPosition().x, 768.0F, 1e-3F);
  EXPECT_NEAR(icon.localPosition().y, 256.0F, 1e-3F);
  // The left edge, halfway up: (−1000 + 1000) / 2000 × 1024 = 0 across and (0 + 1000) / 2000 ×
  // 1024 = 512 up.
  police.transform().SetPosition({-1000.0F, 0.0F, 0.0F});
  Step();
  EXPECT_NEAR(icon.localPosition().x, 0.0F, 1e-3F);
  EXPECT_NEAR(icon.localPosition().y, 512.0F, 1e-3F);
}

TEST_F(CopMarkerTest, ViewConeChecksRangeThenTheWholeAngleEachSide) {
  engine::GameObject& eye = engine::GameObject::Create("Eye");
  game::AIFov fov(eye.transform());
  // The angle counts from forward to one side, so 45 opens a cone 90° wide.
  fov.fovAngle = 45.0F;
  fov.maxDistance = 50.0F;
  engine::GameObject& target = engine::GameObject::Create("Target");
  struct Case {
    engine::Vector3 at;
    bool seen;
  };
  // Well inside the 50 m range, so in the two slanted cases the angle alone decides.
  const float d = 30.0F;
  for (const Case c : {Case{{0.0F, 0.0F, 50.0F}, true}, Case{{0.0F, 0.0F, 50.01F}, false},
                       Case{{d * std::sin(0.7F), 0.0F, d * std::cos(0.7F)}, true},      // 40°
                       Case{{-d * std::sin(0.82F), 0.0F, d * std::cos(0.82F)}, false},  // 47°
                       Case{{0.0F, 0.0F, -10.0F}, false}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.z);
    target.transform().SetPosition(c.at);
    EXPECT_EQ(fov.TargetOnFov(target.transform()), c.seen);
  }
  EXPECT_FALSE(game::AIFov{}.TargetOnFov(target.transform())) << "no reference, no view";
}

}  // namespace
}  // namespace gameplay_tests
