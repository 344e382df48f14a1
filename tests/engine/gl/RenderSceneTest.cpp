#include <gtest/gtest.h>

#include "engine/core/Objects.h"
#include "tests/engine/gl/RenderTestScene.h"

namespace engine::gl::testing {
namespace {

TEST_F(RenderSceneTest, RedBoxInFrontOfABlueClear) {
  AddCamera({0, 0, -4}, {0, 0, 0});
  AddSun({50, -30, 0});
  AddBox({0, 0, 0}, {1.5F, 1.5F, 1.5F}, Color::Red());
  Shot("red-box");
  const Rgba centre = At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 120);
  EXPECT_LT(centre.g, 60);
  EXPECT_LT(centre.b, 60);
  EXPECT_EQ(centre.a, 255);
  const Rgba corner = At(2, 2);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.g, 0);
  EXPECT_EQ(corner.b, 255);
  EXPECT_LE(renderer_->stats().drawCalls, 2);
}

// A slab floating over a lit ground, seen from above and in front.
class ShadowSceneTest : public RenderSceneTest {
 protected:
  // The tests call this before anything else, since both pointers are null until then. The ground
  // box is 0.1 thick and centred at y = -0.05, which puts its top at y = 0; the slab spans y =
  // 0.75 to 2.25.
  void Build() {
    camera = &AddCamera({0, 6, -9}, {0, 0.5F, 0}, Color{0, 0, 0, 1});
    sun = &AddSun({55, 160, 0});  // from behind the slab, so its shadow falls towards the camera
    AddBox({0, -0.05F, 0}, {30, 0.1F, 30}, Color{0.8F, 0.8F, 0.8F, 1});
    AddBox({0, 1.5F, 0}, {1.5F, 1.5F, 1.5F}, Color{0.2F, 0.6F, 0.9F, 1});
    const Vector3 d = sun->transform().forward();
    // Follows the light from the slab's centre down to the ground: each unit along d drops by
    // -d.y, so 1.5 / -d.y units reach y = 0. A pitch of 55 degrees gives a d.y of about -0.82 and
    // a run of about 1.83 units. The sun must point downwards; a level one would divide by zero.
    shadowSpot = Vector3{0, 1.5F, 0} + d * (1.5F / -d.y);
    shadowSpot.y = 0.0F;
    openSpot = {-3.0F, 0.0F, -2.0F};
  }
  Camera* camera = nullptr;
  Light* sun = nullptr;
  Vector3 shadowSpot;
  Vector3 openSpot;
};

TEST_F(ShadowSceneTest, TheSunLightsFacesTurnedToItAndTheSlabShadowsTheGround) {
  Build();
  Shot("shadow-scene");
  const Rgba open = AtWorld(*camera, openSpot);
  const Rgba shaded = AtWorld(*camera, shadowSpot);
  EXPECT_GT(open.brightness(), shaded.brightness() + 150)
      << "open " << open.brightness() << " shaded " << shaded.brightness();
  // The top of the slab faces the sun; its front face (towards -z) is turned away from it.
  const Rgba top = AtWorld(*camera, {0, 2.25F, 0.2F});
  const Rgba front = AtWorld(*camera, {0, 1.5F, -0.75F});
  EXPECT_GT(top.brightness(), front.brightness() + 60)
      << "top " << top.brightness() << " front " << front.brightness();
}

// In the slab's shadow the ground still has the sky's light and what the sunlit ground round it
// bounces back: clearly darker, never near black, at every level that draws shadows.
TEST_F(ShadowSceneTest, ShadowedGroundKeepsTheSkysLight) {
  Build();
  for (const int level : {1, 3, 5}) {
    SCOPED_TRACE("quality level " + std::to_string(level));
    Platform::qualityLevel() = level;
    Shot("shadow-ambient-" + std::to_string(level));
    const int open = AtWorld(*camera, openSpot).brightness();
    const int shaded = AtWorld(*camera, shadowSpot).brightness();
    EXPECT_GT(shaded * 100, open * 42) << "open " << open << " shaded " << shaded;
    EXPECT_LT(shaded * 100, open * 75) << "open " << open << " shaded " << shaded;
  }
}

TEST_F(ShadowSceneTest, BakedKeywordLightsEvenlyWithoutShadows) {
  Build();
  ShaderGlobals::EnableKeyword("DISABLEBAKE_ON");
  Shot("shadow-scene-baked");
  const Rgba open = AtWorld(*camera, openSpot);
  const Rgba shaded = AtWorld(*camera, shadowSpot);
  EXPECT_NEAR(open.brightness(), shaded.brightness(), 6) << "no shadow while baked";
  // Drawing the same scene again with the keyword off shows that the evenness above came from the
  // keyword and not from the scene.
  ShaderGlobals::DisableKeyword("DISABLEBAKE_ON");
  Shot();
  EXPECT_GT(AtWorld(*camera, openSpot).brightness(),
            AtWorld(*camera, shadowSpot).brightness() + 150)
      << "shadows come back with the keyword off";
}

TEST_F(ShadowSceneTest, QualityLevelsSetShadowsAndDrawDistance) {
  Build();
  AddBox({0, 1, 160}, {30, 30, 1}, Color::Green());  // beyond level 0's draw distance
  struct Case {
    int level;
    bool shadows;
    bool farBoxDrawn;
  };
  for (const Case c : {Case{0, false, false}, Case{2, true, true}, Case{5, true, true}}) {
    SCOPED_TRACE("quality level " + std::to_string(c.level));
    Platform::qualityLevel() = c.level;
    Shot("quality-" + std::to_string(c.level));
    const int open = AtWorld(*camera, openSpot).brightness();
    const int shaded = AtWorld(*camera, shadowSpot).brightness();
    // Comparing two booleans checks both ways: a shadow where none is due fails just as a missing
    // one does.
    EXPECT_EQ(shaded + 150 < open, c.shadows) << "open " << open << " shaded " << shaded;
    // Just in front of the far box, whose front face is at z = 159.5. The line of sight starts at
    // y = 6 and is still above 5 where the ground ends at z = 15, so neither ground nor slab hides
    // the box.
    const Rgba far = AtWorld(*camera, {0, 0, 159.4F});
    EXPECT_EQ(far.g > 2 * far.r + 20, c.farBoxDrawn) << far.r << "," << far.g << "," << far.b;
  }
}

TEST_F(RenderSceneTest, AntiAliasingFromLevelThreeBlendsSlantedEdges) {
  AddCamera({0, 0, -4}, {0, 0, 0});
  AddSun({50, -30, 0}, false);
  AddBox({0, 0, 0}, {1.5F, 1.5F, 1.5F}, Color::Red()).transform().SetEulerAngles({0, 0, 30});
  const auto mixedPixels = [this] {
    int mixed = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgba p = At(x, y);
        // Box pixels carry red and background pixels blue, so both above 40 marks a blend. The
        // lambda reads the latest Shot, so each count needs its own picture first.
        if (p.r > 40 && p.b > 40) ++mixed;
      }
    }
    return mixed;
  };
  Platform::qualityLevel() = 2;
  Shot("aa-off");
  EXPECT_EQ(mixedPixels(), 0) << "without anti-aliasing a pixel is box or background";
  Platform::qualityLevel() = 3;
  Shot("aa-on");
  EXPECT_GT(mixedPixels(), 40) << "the edges blend box and background";
}

TEST_F(RenderSceneTest, ReflectionKeywordMakesMetalReflectTheSky) {
  Camera& camera = AddCamera({0, 0, -4}, {0, 0, 0}, Color::Black());
  AddSun({50, -30, 0}, false);
  AddBox({-1, 0, 0}, {1.2F, 1.2F, 1.2F}, Color{0.8F, 0.2F, 0.2F, 1}, 1.0F);  // metal
  // Same colour and size as the metal box, but AddBox sets _Reflex only for values above zero, so
  // that property is the one difference between the materials.
  AddBox({1, 0, 0}, {1.2F, 1.2F, 1.2F}, Color{0.8F, 0.2F, 0.2F, 1});         // paint
  Shot("reflection-off");
  const Rgba metalOff = AtWorld(camera, {-1, 0, -0.6F});
  const Rgba paintOff = AtWorld(camera, {1, 0, -0.6F});
  ShaderGlobals::EnableKeyword("GLOBALREFLECTION_ON");
  Shot("reflection-on");
  const Rgba metalOn = AtWorld(camera, {-1, 0, -0.6F});
  const Rgba paintOn = AtWorld(camera, {1, 0, -0.6F});
  EXPECT_GT(std::abs(metalOn.b - metalOff.b) + std::abs(metalOn.g - metalOff.g), 30)
      << "the metal box takes on the sky";
  EXPECT_EQ(paintOn.brightness(), paintOff.brightness()) << "paint without _Reflex is unchanged";
}

TEST_F(RenderSceneTest, ThousandsOfPropsOfOneMeshAreAFewDrawCallsAndMovesAreSeen) {
  Camera& camera = AddCamera({0, 40, -40}, {0, 0, 0}, Color::Black());
  AddSun({50, -30, 0}, false);
  std::vector<GameObject*> props;
  for (int i = 0; i < 2000; ++i) {
    // Fifty props to a row and forty rows: i = 0 stands at (-25, 0, -20), i = 1999 at (24, 0, 19).
    const float x = static_cast<float>(i % 50) - 25.0F;
    const float z = static_cast<float>(i / 50) - 20.0F;  // NOLINT(bugprone-integer-division): rows
    // Every prop its own material and colour: batching must not depend on sharing them.
    props.push_back(&AddBox({x, 0, z}, {0.4F, 0.4F, 0.4F},
                            i == 0 ? Color::Green() : Color{0.3F, 0.3F, 0.3F, 1}));
  }
  Shot("props");
  EXPECT_LE(renderer_->stats().drawCalls, 3);
  // Read together with the draw calls: the full instance count shows that no prop was dropped to
  // keep them few.
  EXPECT_EQ(renderer_->stats().instances, 2000);
  // A prop moved after it was first drawn is drawn where it is now.
  const Vector3 spot{0, 1.5F, 0};
  EXPECT_LT(AtWorld(camera, spot).g, 120);
  props[0]->transform().SetPosition({0, 0, 0});
  // Scaled to 3 and centred at y = 0, the cube has its top at y = 1.5, exactly the sampled spot;
  // the other props reach only y = 0.2.
  props[0]->transform().SetLocalScale({3, 3, 3});  // its top stands out of the field
  Shot("props-moved");
  EXPECT_GT(AtWorld(camera, spot).g, 120);
}

// Static renderers come out of the culling grid: the picture, shadows included, must be the
// one the same objects give when every one is tested each frame, and only what the view or
// the shadow map holds is taken. Freed, switched back and moved, they go where they are.
TEST_F(RenderSceneTest, StaticPropsDrawTheSamePictureAsMovingOnes) {
  Platform::qualityLevel() = 2;
  Camera& camera = AddCamera({0, 12, -30}, {0, 0, 0}, Color::Black());
  AddSun({50, -30, 0}, true);
  AddBox({0, -0.5F, 0}, {400, 1, 400}, Color{0.6F, 0.6F, 0.6F, 1});
  std::vector<GameObject*> props;
  for (int i = 0; i < 3000; ++i) {
    const float x = static_cast<float>(i % 60) * 6.0F - 180.0F;
    const float z =
        static_cast<float>(i / 60) * 6.0F - 150.0F;  // NOLINT(bugprone-integer-division)
    props.push_back(&AddBox({x, 1.5F, z}, {1.0F, 3.0F + static_cast<float>(i % 4), 1.0F},
                            i == 1530 ? Color::Green() : Color{0.8F, 0.3F, 0.2F, 1}));
  }
  Shot("static-moving");
  const std::vector<std::uint8_t> moving = pixels_;
  const int movingInstances = renderer_->stats().instances;
  for (GameObject* prop : props)
    prop->GetComponent<MeshRenderer>()->SetStatic(true);
  Shot("static-grid");
  EXPECT_EQ(renderer_->stats().instances, movingInstances);
  EXPECT_LT(movingInstances, 2000) << "the view holds only part of the field";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pixels_.size(); ++i)
    differing += pixels_[i] != moving[i] ? 1 : 0;
  EXPECT_EQ(differing, 0U);

  GameObject& green = *props[1530];
  const Vector3 spot = green.transform().position() + Vector3{0, 1.0F, 0};
  ASSERT_GT(AtWorld(camera, spot).g, 120) << "the green prop is in view";
  green.GetComponent<MeshRenderer>()->SetStatic(false);
  green.transform().SetPosition({500, 0, 500});
  Shot("static-moved");
  EXPECT_LT(AtWorld(camera, spot).g, 120) << "moved away once no longer static";
  green.transform().SetPosition(spot - Vector3{0, 1.0F, 0});
  green.GetComponent<MeshRenderer>()->SetStatic(true);
  Shot();
  EXPECT_GT(AtWorld(camera, spot).g, 120);
  Destroy(green);
  Shot("static-freed");
  EXPECT_LT(AtWorld(camera, spot).g, 120) << "a freed static prop is gone";
}

// The drawn picture agrees with Camera's own projection for any field of view and for an
// orthographic camera: the box's front edge falls where WorldToScreenPoint puts it.
TEST_F(RenderSceneTest, ProjectionMatchesTheCameraForFieldOfViewAndOrthographic) {
  Camera& camera = AddCamera({0, 0, -4}, {0, 0, 0});
  AddSun({50, -30, 0}, false);
  AddBox({0, 0, 0}, {1.5F, 1.5F, 1.5F}, Color::Red());
  struct Case {
    float fieldOfView;
    bool orthographic;
  };
  for (const Case c : {Case{30, false}, Case{90, false}, Case{60, true}}) {
    SCOPED_TRACE("fov " + std::to_string(c.fieldOfView) + (c.orthographic ? " ortho" : ""));
    camera.fieldOfView = c.fieldOfView;
    camera.orthographic = c.orthographic;
    camera.orthographicSize = 1.5F;
    Shot(c.orthographic ? "projection-ortho"
                        : "projection-" + std::to_string(static_cast<int>(c.fieldOfView)));
    // The front face reaches 0.75 from its centre, so 0.65 lies inside and 0.85 outside: the drawn
    // edge may stray from the projected one by less than 0.1 units.
    EXPECT_GT(AtWorld(camera, {0.65F, 0.65F, -0.75F}).r, 100) << "inside the front face";
    EXPECT_EQ(AtWorld(camera, {0.85F, 0.0F, -0.75F}).b, 255) << "beside it";
    EXPECT_EQ(AtWorld(camera, {0.0F, 0.85F, -0.75F}).b, 255) << "above it";
  }
}

// A one-sided sheet over the ground whose front faces down, away from the sun: it casts only
// when two-sided, and never with shadows off.
TEST_F(RenderSceneTest, ShadowCastingModesOfAOneSidedSheet) {
  Camera& camera = AddCamera({0, 6, -9}, {0, 0.5F, 0}, Color::Black());
  AddSun({90, 0, 0});  // straight down
  AddBox({0, -0.05F, 0}, {30, 0.1F, 30}, Color{0.8F, 0.8F, 0.8F, 1});
  auto sheet = std::make_shared<Mesh>();
  sheet->vertices() = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  // Corners 0, 1, 2 give edges (2, 0, 0) and (2, 0, 2), whose cross product is (0, -4, 0), so the
  // front faces down. The expected shadows rest on this, hence the assertion on the normal below.
  sheet->SetTriangles({0, 1, 2, 0, 2, 3});
  sheet->RecalculateNormals();
  GameObject& object = GameObject::Create("Sheet");
  object.transform().SetPosition({0, 2, 0});
  object.AddComponent<MeshFilter>().sharedMesh() = sheet;
  auto& renderer = object.AddComponent<MeshRenderer>();
  renderer.SetSharedMaterial(Paint(Color::Green()));
  ASSERT_LT(sheet->normals()[0].y, 0.0F);
  // The line of sight from (0, 6, -9) passes the sheet's height of 2 at about z = -3.3, before the
  // sheet begins at z = -1, so the sheet does not cover this spot.
  const Vector3 under{0, 0, -0.5F};  // ground under the sheet, seen past its front edge
  const Vector3 open{-3, 0, -0.5F};
  for (const auto& [mode, shadowed] :
       std::vector<std::pair<ShadowCastingMode, bool>>{{ShadowCastingMode::kOn, false},
                                                       {ShadowCastingMode::kTwoSided, true},
                                                       {ShadowCastingMode::kOff, false}}) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)));
    renderer.shadowCastingMode = mode;
    Shot("sheet-" + std::to_string(static_cast<int>(mode)));
    const int o = AtWorld(camera, open).brightness();
    const int u = AtWorld(camera, under).brightness();
    EXPECT_EQ(u + 150 < o, shadowed) << "open " << o << " under " << u;
  }
}

}  // namespace
}  // namespace engine::gl::testing
