/*
 * Checks which lights are chosen for shading and how they are packed into float arrays for the
 * shader. The fixture adds lights as scene components and passes the registry's lights, a fixed
 * view volume and a budget to LightList::Build. One test compares the choice at each quality
 * level, the other reads the packed values back. No Step is needed, as a light is in the registry
 * as soon as its component is added.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/gl/LightList.h"
#include "engine/gl/Matrix4.h"
#include "engine/gl/RenderQuality.h"
#include "engine/render/Light.h"
#include "engine/render/RenderRegistry.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Light;
using engine::LightType;
using engine::Vector3;
using engine::gl::LightList;
using engine::gl::Matrix4;

class LightListTest : public testing_support::EngineTest {
 protected:
  // The light is returned by reference so that a test can switch off or adjust it before the list
  // is built.
  Light& Add(Vector3 at, LightType type = LightType::kPoint, float range = 10.0F) {
    engine::GameObject& object = engine::GameObject::Create("Light");
    object.transform().SetPosition(at);
    auto& light = object.AddComponent<Light>();
    light.type = type;
    light.range = range;
    return light;
  }
  // A camera at the origin looking along +z, 60° wide, 500 m deep.
  static engine::CullVolume View() {
    const Matrix4 viewProjection = Matrix4::Perspective(60.0F, 16.0F / 9.0F, 0.3F, 500.0F) *
                                   Matrix4::View(Vector3::Zero(), engine::Quaternion::Identity());
    engine::CullVolume volume;
    // The planes come from the combined projection and view matrix, while position and draw
    // distance are set separately and must match that same camera.
    volume.planes = engine::CullVolume::PlanesOf(viewProjection.data());
    volume.position = Vector3::Zero();
    volume.drawDistance = 500.0F;
    return volume;
  }
  static Matrix4 Pose(const engine::Transform& t) {
    return Matrix4::TRS(t.position(), t.rotation(), t.lossyScale());
  }
  void Build(LightList& list, int budget) {
    list.Build(engine::RenderRegistry::Current().lights(), View(), budget, Pose);
  }
};

// Thirty lamps down the street ahead, in no order, and lights that must never be chosen
// however near they are.
TEST_F(LightListTest, EachLevelShadesItsBudgetOfTheNearestLightsInView) {
  for (int i = 29; i >= 0; --i) {
    // 7 and 30 share no factor, so (i * 7) % 30 takes each value from 0 to 29 once: i = 29 gives
    // 23 and z = 146, i = 28 gives 16 and z = 104. The lamps thus stand 6 m apart from z = 8 to
    // 182, added out of order.
    Add({(i % 2 == 0 ? -4.0F : 4.0F), 5.0F, 8.0F + 6.0F * static_cast<float>((i * 7) % 30)});
  }
  Add({0.0F, 5.0F, 2.0F}).SetEnabled(false);
  Add({0.0F, 5.0F, 3.0F}).intensity = 0.0F;
  Add({0.0F, 5.0F, -30.0F});  // behind the camera, out of reach of the view
  Add({0.0F, 50.0F, 1.0F}, LightType::kDirectional);
  // Its centre is outside the view but its 14 m range reaches in. At about 6.1 m it is nearer than
  // the first lamp, at about 10.2 m, so it must come first.
  Light& beside = Add({-6.0F, 1.0F, 0.2F}, LightType::kPoint, 14.0F);  // lights the view's edge

  // The expected count for each quality level. The loop runs up to kLevels and indexes this array,
  // so an added level needs an entry here.
  constexpr std::array<int, 6> kBudget{0, 2, 4, 4, 8, 12};
  for (int level = 0; level < engine::gl::RenderQuality::kLevels; ++level) {
    const engine::gl::RenderQuality quality = engine::gl::RenderQuality::ForLevel(level);
    LightList list;
    Build(list, quality.pointLights);
    ASSERT_EQ(list.count(), kBudget[static_cast<std::size_t>(level)]) << "level " << level;
    float last = 0.0F;
    for (int i = 0; i < list.count(); ++i) {
      const Light& l = *list.light(i);
      EXPECT_TRUE(l.IsEnabled() && l.intensity > 0.0F && l.type == LightType::kPoint);
      EXPECT_GT(l.transform().position().z, -20.0F);
      const float d = l.transform().position().magnitude();
      EXPECT_GE(d, last) << "nearest first";
      last = d;
    }
    if (list.count() > 0) {
      EXPECT_EQ(list.light(0), &beside) << "a light beside the view counts";
    }
  }
  LightList none;
  Build(none, -3);
  EXPECT_EQ(none.count(), 0);
  LightList most;
  // 31 lights qualify, the thirty lamps and the one beside the view, so the count is limited by
  // kMaxLights and not by the scene.
  Build(most, 100);
  EXPECT_EQ(most.count(), LightList::kMaxLights) << "the shader's arrays hold no more";
}

TEST_F(LightListTest, PacksPositionColourConeAndDirection) {
  Light& spot = Add({1.0F, 2.0F, 10.0F}, LightType::kSpot, 30.0F);
  spot.transform().SetRotation(engine::Quaternion::Euler(90.0F, 0.0F, 0.0F));  // straight down
  spot.spotAngle = 60.0F;
  spot.color = engine::Color{1.0F, 0.5F, 0.25F, 1.0F};
  spot.intensity = 2.0F;
  Light& point = Add({0.0F, 2.0F, 20.0F});
  LightList list;
  Build(list, 8);
  ASSERT_EQ(list.count(), 2);
  // The spot is about 10.2 m from the camera and the point light about 20.1 m, which fixes their
  // order and so their places in the arrays.
  ASSERT_EQ(list.light(0), &spot);
  const float* p = list.positionRange();
  EXPECT_FLOAT_EQ(p[0], 1.0F);
  EXPECT_FLOAT_EQ(p[1], 2.0F);
  EXPECT_FLOAT_EQ(p[2], 10.0F);
  EXPECT_FLOAT_EQ(p[3], 30.0F);
  const float* c = list.color();
  // Colour is stored already multiplied by intensity: (1, 0.5, 0.25) × 2.
  EXPECT_FLOAT_EQ(c[0], 2.0F);
  EXPECT_FLOAT_EQ(c[1], 1.0F);
  EXPECT_FLOAT_EQ(c[2], 0.5F);
  // The fourth float is the cosine of half the spot angle: 60° gives cos 30°, about 0.866.
  EXPECT_NEAR(c[3], std::cos(30.0F * 3.14159265F / 180.0F), 1e-5F);
  // Each light takes four floats, so index 7 is the second light's cone value. -1 is the cosine of
  // 180°, which leaves no direction outside the cone.
  EXPECT_FLOAT_EQ(c[7], -1.0F) << "a point light shines all round";
  const float* d = list.direction();
  // The 90° turn about x swings the light's forward axis from +z to -y.
  EXPECT_NEAR(d[1], -1.0F, 1e-5F);
  EXPECT_EQ(list.light(1), &point);
}

}  // namespace
