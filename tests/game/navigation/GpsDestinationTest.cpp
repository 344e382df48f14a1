#include <gtest/gtest.h>

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/navigation/GpsDestination.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using game::GpsDestination;

constexpr float kHalfExtent = 1024.0F;  // m from the city's middle to the picture's edge

// A 1920 × 1080 screen (canvas pixels are screen pixels) with the full map's 1024 × 1024
// picture at its centre (960, 540), as the drive lays it out.
class MapTapTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas.AddComponent<engine::Canvas>();
    map = &engine::RectTransform::CreateChild("FullMap", canvas.transform(), {}, {1024, 1024});
  }
  engine::RectTransform* map = nullptr;
};

// Where a tap on the picture lands in the world, with the picture panned and zoomed as the
// fingers leave it, and nothing for a tap beside it.
TEST_F(MapTapTest, ATapLandsOnTheWorldPointUnderItWhereverTheMapIsPannedAndZoomed) {
  struct Case {
    const char* what;
    Vector2 pan;                   // the picture's local position
    float zoom;                    // its local scale
    Vector2 tap;                   // screen pixels from the bottom left
    std::optional<Vector2> world;  // x, z
  };
  const Case cases[] = {
      {"the middle", {}, 1.0F, {960, 540}, Vector2{0, 0}},
      {"the east edge", {}, 1.0F, {960 + 512, 540}, Vector2{1024, 0}},
      {"south-east of the middle", {}, 1.0F, {960 + 256, 540 - 128}, Vector2{512, -256}},
      {"the north-west corner", {}, 1.0F, {960 - 512, 540 + 512}, Vector2{-1024, 1024}},
      {"beside the picture", {}, 1.0F, {960 + 600, 540}, std::nullopt},
      {"below the picture", {}, 1.0F, {960, 540 - 530}, std::nullopt},
      {"zoomed in: half as far", {}, 2.0F, {960 + 256, 540}, Vector2{256, 0}},
      {"zoomed in, the point beside it at rest is on it",
       {},
       2.0F,
       {960 + 600, 540},
       Vector2{600, 0}},
      {"panned: the middle went with the picture",
       {200, -100},
       1.3F,
       {960 + 200, 540 - 100},
       Vector2{0, 0}},
      {"panned and zoomed",
       {200, -100},
       1.3F,
       {960 + 200 + 130, 540 - 100 + 65},
       Vector2{200, 100}},
      {"panned off the left edge", {267, 0}, 1.0F, {960 + 267 - 520, 540}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->SetAnchoredPosition(c.pan);
    map->SetLocalScale(Vector3::One() * c.zoom);
    const std::optional<Vector3> world =
        GpsDestination::ScreenPointToWorld(*map, c.tap, kHalfExtent);
    ASSERT_EQ(world.has_value(), c.world.has_value());
    if (!world) continue;
    EXPECT_NEAR(world->x, c.world->x, 0.05F);
    EXPECT_NEAR(world->z, c.world->y, 0.05F);
    EXPECT_EQ(world->y, 0.0F);
  }
}

TEST(MapPointToWorld, TheEdgesAreOnTheMapAndAnEmptyPictureHoldsNothing) {
  EXPECT_TRUE(GpsDestination::MapPointToWorld({512, -512}, 1024, 1000));
  EXPECT_FALSE(GpsDestination::MapPointToWorld({512.01F, 0}, 1024, 1000));
  EXPECT_FALSE(GpsDestination::MapPointToWorld({0, 0}, 0, 1000));
  EXPECT_FALSE(GpsDestination::MapPointToWorld({NAN, 0}, 1024, 1000));
}

}  // namespace
