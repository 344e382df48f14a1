/*
 * Checks that the street lamps go with the night flag and that a limited pool of real lights
 * follows the camera. The scene test builds a city of three blocks a side, finds the StreetLamps
 * component in it, changes the flag or the camera and then steps a frame so the lamps can react.
 * The choice of lamps is also tested alone through Nearest, with plain positions and no scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/city/CityBuilder.h"
#include "content/city/CityLayout.h"
#include "content/city/StreetLamps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LightEnvironment.h"
#include "tests/support/EngineFixture.h"

namespace city_tests {
namespace {

using content::CityLayout;
using content::StreetLamps;
using engine::Vector3;

class StreetLampsTest : public testing_support::EngineTest {
 protected:
  StreetLamps& City() {
    CityLayout::Settings settings;
    settings.blocks = 3;
    city_ = CityLayout::Generate(7, settings);
    content::BuildCity(city_);
    auto* lamps = engine::FindObjectOfType<StreetLamps>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a reference.
    EXPECT_NE(lamps, nullptr);
    return *lamps;
  }
  engine::Camera& Eye(Vector3 at, float heading) {
    engine::GameObject& object = engine::GameObject::Create("Main Camera");
    object.tag = engine::Camera::kMainCameraTag;
    object.transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0.0F, heading, 0.0F));
    return object.AddComponent<engine::Camera>();
  }
  static int Shown(const StreetLamps& lamps) {
    int shown = 0;
    for (const auto& glow : lamps.glows)
      shown += glow->activeSelf() ? 1 : 0;
    return shown;
  }
  static std::vector<Vector3> Lit(const StreetLamps& lamps) {
    std::vector<Vector3> lit;
    for (const auto& light : lamps.pool) {
      if (light->IsEnabled()) lit.push_back(light->transform().position());
    }
    return lit;
  }

  CityLayout city_;
};

TEST_F(StreetLampsTest, LampsAreDarkAtNoonAndLightTheStreetsAroundTheCameraAtNight) {
  StreetLamps& lamps = City();
  engine::Camera& eye = Eye({0.0F, 2.0F, 0.0F}, 0.0F);
  std::size_t heads = 0;
  for (const content::CityBlock& block : city_.blocks)
    heads += block.lamps.size();
  EXPECT_EQ(lamps.lamps.size(), heads);
  // Nine blocks with 16 lamps each make 144 heads, while glows has one entry per block.
  EXPECT_EQ(heads, 9U * 16U);
  ASSERT_EQ(lamps.glows.size(), 9U);
  ASSERT_EQ(lamps.pool.size(), static_cast<std::size_t>(content::kStreetLampLights));

  Step();
  EXPECT_FALSE(lamps.on());
  EXPECT_EQ(Shown(lamps), 0);
  EXPECT_TRUE(Lit(lamps).empty());

  engine::LightEnvironment::Current().nightLights = true;
  Step();
  EXPECT_TRUE(lamps.on());
  EXPECT_EQ(Shown(lamps), 9);
  std::vector<Vector3> lit = Lit(lamps);
  ASSERT_EQ(lit.size(), lamps.pool.size());
  // Every light hangs at a lamp, none twice, none far behind the camera.
  const float range = lamps.pool.front()->range;
  for (std::size_t i = 0; i < lit.size(); ++i) {
    EXPECT_NE(std::find(lamps.lamps.begin(), lamps.lamps.end(), lit[i]), lamps.lamps.end());
    // The camera looks along +z from the origin, so a negative z is behind it. A lamp up to one
    // light range behind may still be lit, as its light can reach into view.
    EXPECT_GE(lit[i].z, -range);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NE(lit[i], lit[j]);
  }

  // Turned round, the lights follow the view to the lamps on the other side.
  eye.transform().SetRotation(engine::Quaternion::Euler(0.0F, 180.0F, 0.0F));
  Step();
  for (const Vector3& p : Lit(lamps))
    EXPECT_LE(p.z, range);

  engine::LightEnvironment::Current().nightLights = false;
  Step();
  EXPECT_EQ(Shown(lamps), 0);
  EXPECT_TRUE(Lit(lamps).empty());
}

TEST(StreetLampsNearest, NearestFirstSkippingThoseBehind) {
  // Distances from the origin are 30, 5, 40, about 3.6 and 100. The lamp at -40 is further behind
  // than the limit of 10 and drops out, while the one at -5 stays. By distance the order is then
  // 3, 1, 0, 4, and a count of 3 cuts off the last.
  const std::vector<Vector3> lamps{{0, 0, 30}, {0, 0, -5}, {0, 0, -40}, {2, 0, 3}, {0, 0, 100}};
  const std::vector<std::size_t> near =
      StreetLamps::Nearest(lamps, Vector3::Zero(), Vector3::Forward(), 10.0F, 3);
  EXPECT_EQ(near, (std::vector<std::size_t>{3, 1, 0}));
  // Asking for more than there are gives what is left: five lamps less the one too far behind.
  EXPECT_EQ(StreetLamps::Nearest(lamps, Vector3::Zero(), Vector3::Forward(), 10.0F, 10).size(), 4U);
  EXPECT_TRUE(StreetLamps::Nearest({}, Vector3::Zero(), Vector3::Forward(), 10.0F, 3).empty());
}

}  // namespace
}  // namespace city_tests
