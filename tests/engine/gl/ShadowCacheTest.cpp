#include "engine/gl/ShadowCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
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

// Which frames begin a map, which draw a share of it while the shown map serves, and which
// must finish it at once: the shown map serves until the view leaves it, the sun jumps, the
// quality, static set or casters change; the next one is begun when the view has used half
// the room to the edge, the sun has turned past the threshold (small turns add up) or the
// view's radius stepped, and is swapped in on the frame after its last share.
TEST(ShadowCacheTest, BeginsTheNextMapEarlyAndFinishesAtOnceOnlyWhenTheShownOneCannotServe) {
  ShadowCache cache;
  enum Does { kNothing, kBegins, kDraws, kFinishes };
  struct Step {
    std::string what;
    ShadowCache::Request request;
    Does does;
    bool lastShare = false;  // the frame's share is the next map's last
  };
  auto sun = [](float pitch) { return Ask({0, 0, 0}, pitch); };
  auto other = [](float pitch, int resolution, std::uint64_t key) {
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
  // The cached map reaches 41.5 m further than the frame's to every side (radius 40 rounded
  // up to 2^(43/8), margin 2); seen along the sun, x moves the map across it by less than the
  // distance driven, so half the room is used a little past 20 m.
  const std::vector<Step> steps = {
      {"first frame", Ask({0, 0, 0}), kFinishes, true},
      {"same view", Ask({0, 0, 0}), kNothing},
      {"a few metres on", Ask({8, 0, 5}), kNothing},
      {"further, under half the room", Ask({16, 0, 0}), kNothing},
      {"past half the room", Ask({30, 0, 0}), kBegins},
      {"on, while the next is drawn", Ask({33, 0, 0}), kDraws},
      {"its last share", Ask({36, 0, 0}), kDraws, true},
      {"swapped in, centred ahead", Ask({39, 0, 0}), kNothing},
      {"out of the cached area", Ask({150, 0, 0}), kFinishes, true},
      {"back across the city", Ask({0, 0, 0}), kFinishes, true},
      {"sun turned 0.3 degrees", sun(50.3F), kNothing},
      {"another 0.3: 0.6 since drawn", sun(50.6F), kBegins},
      {"sun back 0.3 from there", sun(50.3F), kDraws, true},
      {"the new map holds", sun(50.3F), kNothing},
      {"sun set 4 degrees on", sun(54.3F), kFinishes, true},
      {"and back", sun(50.3F), kFinishes, true},
      // 40 m rounds up to 2^(43/8) = 41.5 m: a little zoom out keeps the map, more begins
      // another (at 2^(44/8) = 45.3 m) and far more cannot wait for it.
      {"zoomed out a little", zoomed(41.0F), kNothing},
      {"zoomed out past the map", zoomed(42.0F), kBegins, true},
      {"zoomed back in", zoomed(39.0F), kNothing},
      {"zoomed in two steps", zoomed(37.5F), kBegins},
      {"zoomed out far while it is drawn", zoomed(60.0F), kFinishes, true},
      {"another quality's map", other(50.3F, 2048, 7), kFinishes, true},
      {"same again", other(50.3F, 2048, 7), kNothing},
      {"the static set changed", other(50.3F, 2048, 8), kFinishes, true},
  };
  int expected = 0;
  for (const Step& s : steps) {
    const ShadowCache::Plan plan = cache.Fit(s.request);
    expected += s.does == kBegins || (s.does == kFinishes && plan.begin) ? 1 : 0;
    EXPECT_EQ(plan.begin, s.does == kBegins || s.does == kFinishes) << s.what;
    EXPECT_EQ(plan.render, s.does != kNothing) << s.what;
    EXPECT_EQ(plan.finish, s.does == kFinishes) << s.what;
    EXPECT_EQ(plan.fromNext, s.does == kFinishes) << s.what;
    EXPECT_EQ(cache.renders(), expected) << s.what;
    EXPECT_EQ(cache.drawing(), s.does != kNothing) << s.what;
    if (s.lastShare) cache.NextDrawn();
  }
  cache.Invalidate();
  const ShadowCache::Plan off = cache.Fit(other(50.3F, 2048, 8));
  EXPECT_TRUE(off.begin && off.finish) << "a caster switched off or on";
  cache.NextDrawn();
  EXPECT_FALSE(cache.Fit(other(50.3F, 2048, 8)).render);
}

// The next map is centred where a moving view is heading, so on arrival it has most of its
// room ahead, and it is drawn looking along the sun of the frame that began it while frames
// go on copying the shown map with its own sun.
TEST(ShadowCacheTest, TheNextMapIsCentredAheadOfTheViewAndKeepsItsOwnSun) {
  ShadowCache cache;
  cache.Fit(Ask({0, 0, 0}));
  cache.NextDrawn();
  ASSERT_FALSE(cache.Fit(Ask({17, 0, 0})).render);
  // Moving 1 m a frame when the sun has turned: the map is begun 16 m ahead.
  const ShadowCache::Request request = Ask({18, 0, 0}, 50.6F);
  const ShadowCache::Plan plan = cache.Fit(request);
  ASSERT_TRUE(plan.begin);
  ASSERT_FALSE(plan.finish);
  const Vector3 ahead = plan.drawViewProjection.MultiplyPoint({18 + 16, 0, 0});
  const Vector3 here = plan.drawViewProjection.MultiplyPoint({18, 0, 0});
  const float texel = 2.0F / static_cast<float>(plan.drawSize);
  EXPECT_NEAR(ahead.x, 0.0F, 1.5F * texel);
  EXPECT_NEAR(ahead.y, 0.0F, 1.5F * texel);
  EXPECT_GT(std::hypot(here.x, here.y), 100.0F * texel);
  // The frame keeps the shown map's sun; the next map looks along the new one.
  EXPECT_LT(Vector3::Angle(plan.sun * Vector3::Forward(), Ask({}).sun * Vector3::Forward()), 1e-3F);
  const Vector3 down = request.sun * Vector3::Forward();
  const Vector3 a = plan.drawViewProjection.MultiplyPoint({18, 0, 0});
  const Vector3 b = plan.drawViewProjection.MultiplyPoint(Vector3{18, 0, 0} + down * 10.0F);
  EXPECT_NEAR(a.x, b.x, 1e-4F);
  EXPECT_NEAR(a.y, b.y, 1e-4F);
  EXPECT_GT(b.z, a.z);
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
    cache.NextDrawn();
    request.centre = {17.3F, 1.0F, -9.1F};
    const ShadowCache::Plan plan = cache.Fit(request);
    ASSERT_FALSE(plan.fromNext);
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

// A city block under the sun with the cached shadow drawn a few casters a frame: a reference
// renderer on the same scene draws each map in the frame it is begun.
class SpreadShadowTest : public RenderSceneTest {
 protected:
  static constexpr int kBudget = 30;  // two and a half boxes a frame: boxes are cut

  void SetUp() override {
    RenderSceneTest::SetUp();
    if (IsSkipped()) return;
    Platform::qualityLevel() = 2;
    camera_ = &AddCamera({0, 6, -9}, {0, 0.5F, 0}, Color{0, 0, 0, 1});
    sun_ = &AddSun({55, 160, 0});
    Static(AddBox({0, -0.05F, 0}, {400, 0.1F, 400}, Color{0.8F, 0.8F, 0.8F, 1}));
    slab_ = &Static(AddBox({0, 1.5F, 0}, {1.5F, 1.5F, 1.5F}, Color{0.2F, 0.6F, 0.9F, 1}));
    for (int i = -4; i <= 4; ++i) {
      for (int j = 1; j <= 6; ++j) {
        const float h = 1.0F + static_cast<float>((i + 5) * j % 5);
        Static(AddBox({static_cast<float>(i) * 7.0F, h * 0.5F, static_cast<float>(j) * 7.0F},
                      {2, h, 2}, Color{0.7F, 0.7F, 0.6F, 1}));
      }
    }
    renderer_->SetShadowCacheBudget(kBudget, 1000);
    reference_ = std::make_unique<SceneRenderer>();
    std::string error;
    ASSERT_TRUE(reference_->Initialize(error)) << error;
    reference_->SetShadowCacheBudget(0);
  }

  void TearDown() override {
    reference_.reset();
    RenderSceneTest::TearDown();
  }

  static GameObject& Static(GameObject& object) {
    object.GetComponent<MeshRenderer>()->SetStatic(true);
    return object;
  }

  // A frame of both; the pixels are the spread renderer's.
  void Both(const std::string& name = {}) {
    Shot(name);
    reference_->Render(target_->framebuffer(), kWidth, kHeight);
  }

  Vector3 ShadowOf(Vector3 top) const {
    const Vector3 d = sun_->transform().forward();
    Vector3 spot = top + d * (top.y / -d.y);
    spot.y = 0.0F;
    return spot;
  }
  bool Dark(Vector3 spot) const { return AtWorld(*camera_, spot).brightness() < 400; }

  // Texels where the two renderers' shown maps differ (-1 when their sizes do).
  int Differing() const {
    const std::vector<std::uint32_t> a = renderer_->ReadShadowCacheForTests();
    const std::vector<std::uint32_t> b = reference_->ReadShadowCacheForTests();
    if (a.size() != b.size() || a.empty()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      n += a[i] != b[i] ? 1 : 0;
    return n;
  }

  // Frames until the spread renderer's next map is swapped in (each checked by `during`).
  template <typename During>
  int UntilSwapped(During during) {
    int frames = 0;
    do {
      Both();
      ++frames;
      EXPECT_LE(renderer_->stats().shadowCacheTriangles, kBudget + 12) << "frame " << frames;
      EXPECT_FALSE(renderer_->stats().shadowCacheWhole) << "frame " << frames;
      during(frames);
    } while (renderer_->shadowCacheDrawing() && frames < 300);
    return frames;
  }

  Camera* camera_ = nullptr;
  Light* sun_ = nullptr;
  GameObject* slab_ = nullptr;
  std::unique_ptr<SceneRenderer> reference_;
};

// The sun turns past the threshold: the next map is drawn a few casters a frame while every
// frame keeps the static shadows of the shown map, and it ends the very map a single frame
// draws.
TEST_F(SpreadShadowTest, ASpreadRedrawEndsTexelForTexelAsOneFrameAndTheShadowsStayMeanwhile) {
  Both("shadow-spread-first");
  ASSERT_EQ(Differing(), 0);
  const Vector3 slabShadow = ShadowOf({0, 2.0F, 0});
  ASSERT_TRUE(Dark(slabShadow));
  ASSERT_FALSE(Dark({-3.0F, 0.0F, -3.5F}));
  const std::vector<std::uint32_t> before = renderer_->ReadShadowCacheForTests();

  sun_->transform().SetEulerAngles({55.8F, 160, 0});
  const int frames = UntilSwapped([&](int frame) {
    EXPECT_TRUE(Dark(slabShadow)) << "the static shadow is there on frame " << frame;
    if (frame == 3) Shot("shadow-spread-during");
  });
  EXPECT_GT(frames, 10) << "the redraw is spread";
  EXPECT_EQ(renderer_->shadowCacheRenders(), 2);
  EXPECT_NE(renderer_->ReadShadowCacheForTests(), before) << "the new sun's map is shown";
  EXPECT_EQ(Differing(), 0);
  Both("shadow-spread-after");
  EXPECT_TRUE(Dark(ShadowOf({0, 2.0F, 0})));
}

// A caster switched off while the next map is drawn takes its shadow with it on that frame,
// and the map swapped in at the end holds none of it; switched on again, it is back at once.
TEST_F(SpreadShadowTest, ACasterSwitchedOffOrOnMidRedrawShowsAtOnceAndIsNotLeftInTheNextMap) {
  Both();
  const Vector3 slabShadow = ShadowOf({0, 2.0F, 0});
  ASSERT_TRUE(Dark(slabShadow));
  sun_->transform().SetEulerAngles({55.8F, 160, 0});
  Both();
  Both();
  ASSERT_TRUE(renderer_->shadowCacheDrawing());

  slab_->GetComponent<MeshRenderer>()->SetEnabled(false);
  Both("shadow-spread-slab-off");
  EXPECT_FALSE(Dark(slabShadow)) << "no stale shadow of the switched-off block";
  // The next map (drawn from scratch on that frame) is shown from the frame after.
  UntilSwapped([&](int frame) { EXPECT_FALSE(Dark(slabShadow)) << "frame " << frame; });
  EXPECT_EQ(Differing(), 0);

  // On again in the middle of the next redraw.
  sun_->transform().SetEulerAngles({56.6F, 160, 0});
  Both();
  ASSERT_TRUE(renderer_->shadowCacheDrawing());
  slab_->GetComponent<MeshRenderer>()->SetEnabled(true);
  Both();
  EXPECT_TRUE(Dark(ShadowOf({0, 2.0F, 0}))) << "the block's shadow is back at once";
  UntilSwapped([&](int frame) { EXPECT_TRUE(Dark(ShadowOf({0, 2.0F, 0}))) << frame; });
  EXPECT_EQ(Differing(), 0);
}

// Driving down a street of blocks with the game's budget: each next map is begun early
// enough to be finished in shares (the ground in bands of the map) before the view reaches
// the shown map's edge, so no frame but the first draws a whole map, and every block's shadow
// is under it on every frame.
TEST_F(RenderSceneTest, ADrivingViewNeverWaitsForTheCachedShadow) {
  Platform::qualityLevel() = 2;
  Camera& camera = AddCamera({0, 6, -9}, {0, 0.5F, 0}, Color{0, 0, 0, 1});
  Light& sun = AddSun({55, 160, 0});
  AddBox({150, -0.05F, 0}, {800, 0.1F, 200}, Color{0.8F, 0.8F, 0.8F, 1})
      .GetComponent<MeshRenderer>()
      ->SetStatic(true);
  constexpr float kSpacing = 6.0F;
  for (float x = -120.0F; x <= 400.0F; x += kSpacing) {
    AddBox({x, 1.5F, 0}, {1.5F, 1.5F, 1.5F}, Color{0.2F, 0.6F, 0.9F, 1})
        .GetComponent<MeshRenderer>()
        ->SetStatic(true);
  }
  const Vector3 d = sun.transform().forward();
  int shareFrames = 0;
  for (int frame = 0; frame <= 160; ++frame) {
    const float x = static_cast<float>(frame) * 1.5F;
    camera.transform().SetPosition({x, 6, -9});
    camera.transform().LookAt({x, 0.5F, 0});
    Shot(frame == 100 ? "shadow-drive" : "");
    if (frame == 0) continue;  // the first map has nothing to stand in for it
    EXPECT_FALSE(renderer_->stats().shadowCacheWhole) << "frame " << frame;
    shareFrames += renderer_->stats().shadowCacheTriangles > 0 ? 1 : 0;
    const Vector3 top{std::round(x / kSpacing) * kSpacing, 2.0F, 0.0F};
    Vector3 spot = top + d * (top.y / -d.y);
    spot.y = 0.0F;
    EXPECT_LT(AtWorld(camera, spot).brightness(), 400) << "frame " << frame;
  }
  EXPECT_GE(renderer_->shadowCacheRenders(), 4) << "maps begun along the 240 m";
  EXPECT_GE(shareFrames, 2 * (renderer_->shadowCacheRenders() - 1)) << "each map is spread";
}

}  // namespace
}  // namespace engine::gl::testing
