#include "engine/gl/ShadowCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "tests/engine/gl/RenderTestScene.h"

namespace engine::gl {
namespace {

ShadowCache::Request Ask(Vector3 centre, float sunPitch = 50.0F, float sunYaw = -30.0F) {
  ShadowCache::Request r;
  r.sun = Quaternion::Euler(sunPitch, sunYaw, 0.0F);
  r.centre = centre;
  r.radius = 40.0F;
  r.resolution = 1024;
  r.behind = 300.0F;
  r.key = 7;
  return r;
}

// The cached map is drawn again exactly when the sun has turned past the threshold since it was
// drawn (small turns add up), when the view's map no longer lies inside it, or when what it
// holds changed; every other frame only copies.
TEST(ShadowCacheTest, RendersAgainOnlyWhenTheSunTurnsOrTheViewLeavesOrTheCastersChange) {
  ShadowCache cache;
  struct Step {
    std::string what;
    ShadowCache::Request request;
    bool renders;
  };
  auto moved = [](float pitch, int resolution, std::uint64_t key) {
    ShadowCache::Request r = Ask({0, 0, 0}, pitch);
    r.resolution = resolution;
    r.key = key;
    return r;
  };
  // A view sphere of another radius (a camera whose field of view follows the speed).
  auto zoomed = [](float radius) {
    ShadowCache::Request r = Ask({0, 0, 0}, 50.3F);
    r.radius = radius;
    return r;
  };
  // The cached map reaches 40 m further than the frame's to every side (radius 40, margin 2);
  // seen along the sun, x moves the map across it by less than the distance driven.
  const std::vector<Step> steps = {
      {"first frame", Ask({0, 0, 0}), true},
      {"same view", Ask({0, 0, 0}), false},
      {"a few metres on", Ask({8, 0, 5}), false},
      {"further, still inside", Ask({25, 0, 0}), false},
      {"out of the cached area", Ask({90, 0, 0}), true},
      {"back where the cache was drawn is now outside", Ask({0, 0, 0}), true},
      {"sun turned 0.3 degrees", Ask({0, 0, 0}, 50.3F), false},
      {"another 0.3: 0.6 since drawn", Ask({0, 0, 0}, 50.6F), true},
      {"sun back 0.3 from there", Ask({0, 0, 0}, 50.3F), false},
      // 40 m rounds up to 2^(43/8) = 41.5 m: a little zoom out keeps the map, more redraws
      // it (at 2^(44/8) = 45.3 m), and zooming back in keeps it down to two steps (38.05 m).
      {"zoomed out a little", zoomed(41.0F), false},
      {"zoomed out past the map", zoomed(42.0F), true},
      {"zoomed back in", zoomed(39.0F), false},
      {"zoomed in two steps", zoomed(37.5F), true},
      {"another quality's map", moved(50.3F, 2048, 7), true},
      {"same again", moved(50.3F, 2048, 7), false},
      {"the static set changed", moved(50.3F, 2048, 8), true},
  };
  int expected = 0;
  for (const Step& s : steps) {
    const ShadowCache::Plan plan = cache.Fit(s.request);
    expected += s.renders ? 1 : 0;
    EXPECT_EQ(plan.render, s.renders) << s.what;
    EXPECT_EQ(cache.renders(), expected) << s.what;
  }
  cache.Invalidate();
  EXPECT_TRUE(cache.Fit(moved(50.3F, 2048, 8)).render) << "a caster switched off or on";
  EXPECT_FALSE(cache.Fit(moved(50.3F, 2048, 8)).render);
}

// A world point lands in the frame map on the very texel and at the very depth it has in the
// cached map, shifted by the plan's offset: the copy is texel for texel. The frame map keeps
// the frame's own size (and so its texel) while the cached map is not capped.
TEST(ShadowCacheTest, TheFrameMapIsASquareOfTheCachedOneTexelForTexel) {
  ShadowCache cache;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> spread(-30.0F, 30.0F);
  for (const int resolution : {512, 1024, 2048, 4096}) {
    SCOPED_TRACE("resolution " + std::to_string(resolution));
    ShadowCache::Request request = Ask({3, 0, 4});
    request.resolution = resolution;
    cache.Fit(request);
    request.centre = {17.3F, 1.0F, -9.1F};
    const ShadowCache::Plan plan = cache.Fit(request);
    ASSERT_FALSE(plan.render);
    EXPECT_EQ(plan.cacheSize, std::min(2 * resolution, ShadowCache::kMaxSize));
    EXPECT_EQ(plan.frameSize, resolution < 4096 ? resolution : 2048);
    // It covers the view's sphere, rounded up by at most an eighth of an octave.
    EXPECT_GE(plan.frameSize * plan.texel, 2.0F * request.radius);
    EXPECT_LE(plan.frameSize * plan.texel, 2.0F * request.radius * std::exp2(0.125F) * 1.0001F);
    for (int i = 0; i < 50; ++i) {
      const Vector3 p = request.centre + Vector3{spread(random), spread(random), spread(random)};
      const Vector3 f = plan.frameViewProjection.MultiplyPoint(p);
      const Vector3 c = plan.cacheViewProjection.MultiplyPoint(p);
      const float fx = (f.x * 0.5F + 0.5F) * static_cast<float>(plan.frameSize);
      const float fy = (f.y * 0.5F + 0.5F) * static_cast<float>(plan.frameSize);
      const float cx = (c.x * 0.5F + 0.5F) * static_cast<float>(plan.cacheSize);
      const float cy = (c.y * 0.5F + 0.5F) * static_cast<float>(plan.cacheSize);
      EXPECT_NEAR(cx, fx + static_cast<float>(plan.offsetX), 0.02F);
      EXPECT_NEAR(cy, fy + static_cast<float>(plan.offsetY), 0.02F);
      EXPECT_NEAR(c.z, f.z, 1e-5F);
    }
    // The square lies inside the cached map.
    EXPECT_GE(plan.offsetX, 0);
    EXPECT_GE(plan.offsetY, 0);
    EXPECT_LE(plan.offsetX + plan.frameSize, plan.cacheSize);
    EXPECT_LE(plan.offsetY + plan.frameSize, plan.cacheSize);
  }
}

}  // namespace
}  // namespace engine::gl

namespace engine::gl::testing {
namespace {

// A static slab over a static ground and a moving box (a car) beside it, under a sun from
// behind, seen from the front: the static shadow is drawn once and kept; the car's shadow
// follows it every frame; the cached map is drawn again when the view leaves it, the sun turns
// past the threshold or a static caster is switched off, and its picture is the one drawing
// every caster each frame gives.
TEST_F(RenderSceneTest, TheStaticShadowIsKeptWhileTheSunAndViewStayAndTheCarsCastOnTop) {
  Platform::qualityLevel() = 2;
  Camera& camera = AddCamera({0, 6, -9}, {0, 0.5F, 0}, Color{0, 0, 0, 1});
  Light& sun = AddSun({55, 160, 0});
  GameObject& ground = AddBox({0, -0.05F, 0}, {400, 0.1F, 400}, Color{0.8F, 0.8F, 0.8F, 1});
  GameObject& slab = AddBox({0, 1.5F, 0}, {1.5F, 1.5F, 1.5F}, Color{0.2F, 0.6F, 0.9F, 1});
  GameObject& car = AddBox({-3, 0.75F, 0}, {1, 1, 1}, Color{0.9F, 0.2F, 0.2F, 1});
  ground.GetComponent<MeshRenderer>()->SetStatic(true);
  slab.GetComponent<MeshRenderer>()->SetStatic(true);
  const Vector3 d = sun.transform().forward();
  const auto shadowOf = [&](Vector3 top) {
    Vector3 spot = top + d * (top.y / -d.y);
    spot.y = 0.0F;
    return spot;
  };
  const Vector3 slabShadow = shadowOf({0, 2.0F, 0});
  const auto dark = [&](Vector3 spot) { return AtWorld(camera, spot).brightness() < 400; };
  const Vector3 open{-3.0F, 0.0F, -3.5F};

  Shot("shadow-cache-first");
  EXPECT_EQ(renderer_->shadowCacheRenders(), 1);
  ASSERT_FALSE(dark(open)) << AtWorld(camera, open).brightness();
  EXPECT_TRUE(dark(slabShadow)) << AtWorld(camera, slabShadow).brightness();
  EXPECT_TRUE(dark(shadowOf({-3, 1.1F, 0})));

  // The car moves: its shadow goes with it, the cached one stays where it was.
  car.transform().SetPosition({-3, 0.75F, -2.5F});
  Shot("shadow-cache-car-moved");
  EXPECT_EQ(renderer_->shadowCacheRenders(), 1);
  EXPECT_TRUE(dark(shadowOf({-3, 1.1F, -2.5F})));
  EXPECT_FALSE(dark(shadowOf({-3, 1.1F, 0}))) << "no shadow left where the car was";
  EXPECT_TRUE(dark(slabShadow));

  // A few metres of driving stay inside the cached map; 150 m do not, nor does coming back.
  camera.transform().SetPosition({1, 6, -8});
  Shot();
  EXPECT_EQ(renderer_->shadowCacheRenders(), 1);
  camera.transform().SetPosition({150, 6, -9});
  Shot();
  EXPECT_EQ(renderer_->shadowCacheRenders(), 2);
  camera.transform().SetPosition({0, 6, -9});
  Shot("shadow-cache-back");
  EXPECT_EQ(renderer_->shadowCacheRenders(), 3);
  EXPECT_TRUE(dark(slabShadow)) << "the shadow is there again after driving away and back";

  // The sun turning a little keeps it; past the threshold the map is drawn again.
  sun.transform().SetEulerAngles({55.3F, 160, 0});
  Shot();
  EXPECT_EQ(renderer_->shadowCacheRenders(), 3);
  sun.transform().SetEulerAngles({56.0F, 160, 0});
  Shot();
  EXPECT_EQ(renderer_->shadowCacheRenders(), 4);

  // What the cache gives is what drawing every caster each frame gives, but for pixels along
  // shadow edges: its texels are up to an eighth of an octave larger (the radius rounded up).
  const std::vector<std::uint8_t> cached = pixels_;
  renderer_->SetShadowCache(false);
  Shot("shadow-cache-off");
  renderer_->SetShadowCache(true);
  int differing = 0;
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    const int delta = std::abs(pixels_[i] - cached[i]) + std::abs(pixels_[i + 1] - cached[i + 1]) +
                      std::abs(pixels_[i + 2] - cached[i + 2]);
    differing += delta > 0 ? 1 : 0;
  }
  EXPECT_LT(differing, kWidth * kHeight / 100) << "pixels that differ";

  // A static caster switched off takes its shadow with it at once.
  Shot();
  const int before = renderer_->shadowCacheRenders();
  slab.GetComponent<MeshRenderer>()->SetEnabled(false);
  Shot("shadow-cache-slab-off");
  EXPECT_EQ(renderer_->shadowCacheRenders(), before + 1);
  EXPECT_FALSE(dark(slabShadow)) << "no stale shadow of a switched-off block";
}

}  // namespace
}  // namespace engine::gl::testing
