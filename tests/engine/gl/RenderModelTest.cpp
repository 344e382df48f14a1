#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/gl/RenderInterpolation.h"
#include "engine/gl/ShaderProgram.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LensFlare.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "tests/engine/gl/RenderTestScene.h"

namespace engine::gl::testing {
namespace {

// A 2 m square facing the camera (-z) with one shape key that lifts its top edge by 2 m.
std::shared_ptr<Mesh> LiftableQuad() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "LiftableQuad";
  mesh->vertices() = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  mesh->normals().assign(4, Vector3{0, 0, -1});
  // Both triangles run clockwise as seen from the -z side, where the camera stands.
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  // One offset per vertex, in vertex order: the two top corners move and the two bottom ones stay.
  mesh->AddBlendShape("Lift", {{0, 0, 0}, {0, 2, 0}, {0, 2, 0}, {0, 0, 0}});
  return mesh;
}

TEST_F(RenderSceneTest, ShapeKeyWeightsChangeTheDrawnSkinnedMesh) {
  Camera& camera = AddCamera({0, 1, -6}, {0, 1, 0}, Color::Black());
  AddSun({30, 0, 0}, false);
  GameObject& object = GameObject::Create("Skinned");
  auto& skinned = object.AddComponent<SkinnedMeshRenderer>();
  skinned.sharedMesh() = LiftableQuad();
  skinned.SetSharedMaterial(Paint(Color::Green()));
  const Vector3 above{0, 2, 0};  // above the quad until lifted
  // The top edge sits at y = 1 + 2 * weight / 100, so the point at y = 2 is covered above a weight
  // of 50: 25 gives 1.5 and 100 gives 3. Going down and up again catches a mesh that keeps an
  // earlier shape.
  for (const auto& [weight, covered] : std::vector<std::pair<float, bool>>{
           {0.0F, false}, {100.0F, true}, {25.0F, false}, {100.0F, true}}) {
    SCOPED_TRACE("weight " + std::to_string(weight));
    skinned.SetBlendShapeWeight(0, weight);
    Shot("skinned-" + std::to_string(static_cast<int>(weight)));
    EXPECT_EQ(AtWorld(camera, above).g > 60, covered);
    EXPECT_GT(AtWorld(camera, {0, 0, 0}).g, 60) << "the unmoved bottom stays";
  }
}

TEST_F(RenderSceneTest, LineRendererDrawsItsStripInItsColours) {
  Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
  GameObject& object = GameObject::Create("Line");
  auto& line = object.AddComponent<LineRenderer>();
  line.SetPositions(std::vector<Vector3>{{-2, 0, 0}, {2, 0, 0}});
  line.widthMultiplier = 0.4F;
  line.startColor = Color::Red();
  line.endColor = Color::Blue();
  line.SetSharedMaterial(std::make_shared<Material>("Unlit"));  // no "_Color": white
  Shot("line");
  // This point is 0.2 m along a 4 m line, or 5 percent, where a straight blend gives about 242 red
  // and 13 blue. The other end mirrors it.
  const Rgba start = AtWorld(camera, {-1.8F, 0, 0});
  const Rgba end = AtWorld(camera, {1.8F, 0, 0});
  EXPECT_GT(start.r, 200);
  EXPECT_LT(start.b, 40);
  EXPECT_GT(end.b, 200);
  EXPECT_LT(end.r, 40);
  // A width of 0.4 reaches 0.2 m to each side of the line, well short of 0.5.
  EXPECT_EQ(AtWorld(camera, {0, 0.5F, 0}).brightness(), 0) << "nothing beyond its width";
}

TEST_F(RenderSceneTest, LensFlareGlowsWhenSeenAndNotBehindAWall) {
  // A transparent background, as in a capture: glare adds light and leaves alpha alone.
  Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Clear());
  GameObject& lamp = GameObject::Create("Lamp");
  lamp.AddComponent<LensFlare>().fadeSpeed = 100.0F;  // fully faded in after one frame
  const Vector3 nearCentre{0.05F, 0.05F, 0};
  for (int i = 0; i < 3; ++i)
    Shot("flare");
  const Rgba glow = AtWorld(camera, nearCentre);
  EXPECT_GT(glow.brightness(), 120);
  EXPECT_EQ(glow.a, 0);

  AddBox({0, 0, -2}, {3, 3, 0.2F}, Color{0.1F, 0.1F, 0.1F, 1});  // a wall in front
  for (int i = 0; i < 4; ++i)
    Shot("flare-hidden");
  // The limit is above zero to leave room for the wall's own dark grey.
  EXPECT_LT(AtWorld(camera, nearCentre).brightness(), 60);
}

TEST(ShaderProgramTest, ABrokenShaderIsOneClearErrorNotACrash) {
  std::string why;
  // The window carries the OpenGL context that Build needs, so it has to stay alive until the end
  // of the test.
  auto window = OpenTestWindow(why);
  if (!window) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
  std::string error;
  // The vertex shader is valid and the fragment shader uses an undeclared name, so the error has
  // to name the right stage.
  const auto program = ShaderProgram::Build(
      "Broken", "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
      "#version 330 core\nout vec4 c;\nvoid main() { c = undefinedThing; }\n", error);
  EXPECT_EQ(program, nullptr);
  EXPECT_NE(error.find("Shader \"Broken\" failed to compile (fragment stage)"), std::string::npos)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

TEST_F(RenderSceneTest, RendererWithABrokenShaderLogsOneErrorAndDrawsNothing) {
  SceneRenderer broken;
  // The override has to come before Initialize, which compiles the shaders.
  broken.OverrideShaderForTests("Sky", "#version 330 core\nvoid main() { nonsense; }\n", "");
  std::string error;
  EXPECT_FALSE(broken.Initialize(error));
  EXPECT_NE(error.find("\"Sky\""), std::string::npos) << error;
  EXPECT_EQ(log().Count("failed to compile"), 1);
  AddCamera({0, 0, -4}, {0, 0, 0});
  Step();
  // Rendering after a failed Initialize has to be harmless: no draw calls, and the error count
  // stays at one.
  broken.Render(target_->framebuffer(), kWidth, kHeight);  // no crash, no further lines
  EXPECT_EQ(broken.stats().drawCalls, 0);
  EXPECT_EQ(log().Count("failed to compile"), 1);
}

TEST_F(RenderSceneTest, TexturesAndTransparentMaterials) {
  Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0});
  // A texture whose top half is red and bottom half green, on an unlit quad whose uv v runs
  // up: the image's top row is v = 1.
  auto texture = std::make_shared<Texture>("TopRedBottomGreen", 1, 4);
  // Row 0 is the top of the image, so rows 0 and 1 are red and rows 2 and 3 green.
  for (int y = 0; y < 4; ++y)
    texture->SetPixel(0, y, y < 2 ? Color::Red() : Color::Green());
  auto unlit = std::make_shared<Material>("Unlit");
  unlit->SetTexture(Material::kMainTexture, texture);
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices() = {{-0.5F, -0.5F, 0}, {-0.5F, 0.5F, 0}, {0.5F, 0.5F, 0}, {0.5F, -0.5F, 0}};
  mesh->uv() = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  GameObject& quad = GameObject::Create("Quad");
  quad.transform().SetPosition({-1.2F, 0, -0.5F});
  quad.AddComponent<MeshFilter>().sharedMesh() = mesh;
  quad.AddComponent<MeshRenderer>().SetSharedMaterial(unlit);
  // Half-transparent white in front of the blue clear.
  AddBox({1.2F, 0, 0}, {1, 1, 1}, Color{1, 1, 1, 0.5F})
      .GetComponent<MeshRenderer>()
      ->sharedMaterial()
      ->shader = "Unlit";
  Shot("texture-transparent");
  // The quad is 1 m high and centred on y = 0, so v = y + 0.5: the two points read v = 0.8 and v =
  // 0.2. Both are far enough from the colour change at 0.5 that texture filtering can't mix red
  // and green there.
  const Rgba top = AtWorld(camera, {-1.2F, 0.3F, -0.5F});
  const Rgba bottom = AtWorld(camera, {-1.2F, -0.3F, -0.5F});
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.g, 60);
  EXPECT_GT(bottom.g, 200);
  EXPECT_LT(bottom.r, 60);
  const Rgba glass = AtWorld(camera, {1.2F, 0, -0.5F});
  // Red is 0.5 * 255 + 0.5 * 0, about 128, and blue stays at 255. A second blended layer, such as
  // the box's back faces, would raise red to about 191.
  EXPECT_NEAR(glass.r, 128, 12) << "half white over blue";
  EXPECT_GT(glass.b, 240);
}

TEST_F(RenderSceneTest, PointLightsLightWhatIsInRangePerVertexAndPerPixel) {
  Camera& camera = AddCamera({0, 0, -8}, {0, 0, 0}, Color::Black());
  AddBox({-2, 0, 0}, {2, 2, 2}, Color::White());
  AddBox({2, 0, 0}, {2, 2, 2}, Color::White());
  GameObject& lamp = GameObject::Create("Lamp");
  lamp.transform().SetPosition({-2, 0, -2});  // in front of the left box only
  auto& light = lamp.AddComponent<Light>();
  light.type = LightType::kPoint;
  light.range = 3.0F;
  light.intensity = 2.0F;
  for (const int level : {1, 2, 4}) {  // per vertex at 1, per pixel from 2
    SCOPED_TRACE("quality level " + std::to_string(level));
    Platform::qualityLevel() = level;
    Shot("point-light-" + std::to_string(level));
    const int lit = AtWorld(camera, {-2, 0, -1}).brightness();
    const int unlit = AtWorld(camera, {2, 0, -1}).brightness();
    EXPECT_GT(lit, unlit + 150) << "lit " << lit << " unlit " << unlit;
  }
  Platform::qualityLevel() = 0;  // no point lights at the lowest level
  Shot();
  EXPECT_NEAR(AtWorld(camera, {-2, 0, -1}).brightness(), AtWorld(camera, {2, 0, -1}).brightness(),
              3);
}

// A headlight over a road that is one big quad: the light is worked out at the pixels, so it
// lights the road ahead of the car although no vertex of the road lies near it.
TEST_F(RenderSceneTest, ASpotLightsTheRoadAheadOfItFromTheMiddleLevels) {
  Camera& camera = AddCamera({0, 5, -12}, {0, 0, 6}, Color::Black());
  AddBox({0, -0.5F, 0}, {200, 1, 200}, Color{0.3F, 0.3F, 0.3F, 1.0F});
  GameObject& lamp = GameObject::Create("Headlight");
  lamp.transform().SetPosition({0, 0.7F, 0});
  lamp.transform().SetRotation(Quaternion::Euler(9.0F, 0.0F, 0.0F));
  auto& light = lamp.AddComponent<Light>();
  light.type = LightType::kSpot;
  light.range = 38.0F;
  light.spotAngle = 62.0F;
  light.intensity = 2.4F;
  for (const int level : {2, 4}) {
    SCOPED_TRACE("quality level " + std::to_string(level));
    Platform::qualityLevel() = level;
    Shot("headlight-" + std::to_string(level));
    const int ahead = AtWorld(camera, {0, 0, 8}).brightness();
    const int behind = AtWorld(camera, {0, 0, -3}).brightness();
    const int aside = AtWorld(camera, {7, 0, 8}).brightness();
    EXPECT_GT(ahead, behind + 30) << "ahead " << ahead << " behind " << behind;
    EXPECT_GT(ahead, aside + 30) << "ahead " << ahead << " aside " << aside;
  }
}

TEST_F(RenderSceneTest, NoCameraGivesABlackView) {
  AddBox({0, 0, 0}, {1, 1, 1}, Color::Red());
  Shot();
  // The box would cover the middle of the view if anything were drawn. Alpha is 255, so the black
  // is opaque and not an empty, transparent frame.
  const Rgba p = At(kWidth / 2, kHeight / 2);
  EXPECT_EQ(p.brightness(), 0);
  EXPECT_EQ(p.a, 255);
}

TEST_F(RenderSceneTest, AGlErrorIsLoggedOnceNotEveryFrame) {
  AddCamera({0, 0, -4}, {0, 0, 0});
  for (int i = 0; i < 3; ++i) {
    // OpenGL keeps the error flag until it is read, so the error raised here is still there when
    // the following frame is drawn.
    glEnable(0x7FFF);  // no such capability: GL_INVALID_ENUM
    Shot();
  }
  EXPECT_EQ(log().Count("OpenGL error GL_INVALID_ENUM while drawing the scene"), 1);
  EXPECT_EQ(At(2, 2).b, 255) << "frames are still drawn";
}

TEST_F(RenderSceneTest, AMovingBodyIsDrawnBetweenItsLastTwoSteps) {
  Camera& camera = AddCamera({0, 0, -5}, {0, 0, 0}, Color::Black());
  GameObject& box = AddBox({-1, 0, 0}, {1, 1, 1}, Color::Red());
  box.GetComponent<MeshRenderer>()->sharedMaterial()->shader = "Unlit";
  auto& body = box.AddComponent<Rigidbody>();
  body.useGravity = false;
  Step(2);
  body.SetVelocity({10, 0, 0});  // 0.2 m a fixed step
  // A frame that lies early between two steps, so the blend is well away from the step.
  for (int i = 0; i < 12 && (Time::fixedInterpolation() > 0.5F || i < 3); ++i)
    Shot();
  const float fraction = Time::fixedInterpolation();
  ASSERT_LE(fraction, 0.5F);
  const float actual = box.transform().position().x;
  // At fraction 0 the body is drawn at its previous step and at 1 at its latest. A fraction of
  // 0.25 puts it 0.75 * 0.2 = 0.15 m behind its actual position.
  const float drawn = actual - (1.0F - fraction) * 0.2F;
  // Finds the first clearly red pixel from the left in the middle row, or -1 if the box is not in
  // view.
  const auto leftEdge = [&] {
    const int y = kHeight / 2;
    for (int x = 0; x < kWidth; ++x) {
      if (At(x, y).r > 128) return x;
    }
    return -1;
  };
  const float expected = camera.WorldToScreenPoint({drawn - 0.5F, 0, -0.5F}).x;
  const float unblended = camera.WorldToScreenPoint({actual - 0.5F, 0, -0.5F}).x;
  // The two candidate edges have to be more than 2.5 pixels apart, or the 1.5 pixel tolerance
  // below could also accept a box drawn without blending.
  ASSERT_GT(std::abs(expected - unblended), 2.5F);
  EXPECT_NEAR(static_cast<float>(leftEdge()), expected, 1.5F) << "unblended " << unblended;
}

// A body flying at 10 m/s without gravity: 0.2 m between fixed steps.
class InterpolationTest : public testing_support::EngineTest {};

TEST_F(InterpolationTest, BodiesAreDrawnBetweenTheirLastTwoFixedSteps) {
  engine().Module<PhysicsWorld>();
  auto& interpolation = engine().Module<RenderInterpolation>();
  GameObject& ball = GameObject::Create("Ball");
  auto& body = ball.AddComponent<Rigidbody>();
  body.useGravity = false;
  GameObject& child = GameObject::Create("Visual", &ball.transform());
  child.transform().SetLocalPosition({0, 1, 0});
  Step(3);
  body.SetVelocity({10, 0, 0});
  Step(6);
  // The child has no Rigidbody of its own and is not counted; it is found through its parent.
  ASSERT_EQ(interpolation.bodyCount(), 1U);

  const float x = ball.transform().position().x;
  interpolation.BeginFrame(0.25F);
  const Matrix4* correction = interpolation.CorrectionFor(child.transform());
  ASSERT_NE(correction, nullptr) << "children follow their body";
  // The correction applies to world positions, so it moves the child's world point and not its
  // local offset.
  const Vector3 drawn = correction->MultiplyPoint(child.transform().position());
  EXPECT_NEAR(drawn.x, x - 0.75F * 0.2F, 1e-3F) << "a quarter of the way from the step before";
  EXPECT_NEAR(drawn.y, 1.0F, 1e-4F);
  // A chase camera behind and above it, looking at it, is drawn with the same correction; one
  // looking elsewhere is not.
  const Vector3 eye = ball.transform().position() + Vector3{-6, 2, 0};
  // The same pointer is expected, not just an equal matrix: camera and body then shift together,
  // and the body does not jitter in the view.
  EXPECT_EQ(interpolation.FollowedCorrection(eye, (ball.transform().position() - eye).normalized()),
            correction);
  EXPECT_EQ(interpolation.FollowedCorrection(eye, {0, 0, 1}), nullptr);

  // Moved by game code since the last step: drawn where it is, and no blend across the jump
  // once the next step has sampled it.
  ball.transform().SetPosition({500, 0, 0});
  interpolation.BeginFrame(0.25F);
  // Null means no correction, so the object is drawn at its actual transform.
  EXPECT_EQ(interpolation.CorrectionFor(child.transform()), nullptr);
  interpolation.OnFixedStep(0.02F);  // the next step samples it there
  interpolation.BeginFrame(0.25F);
  // Blending a quarter of the way from the old place to x = 500 would draw the ball hundreds of
  // metres short of where it is.
  EXPECT_EQ(interpolation.CorrectionFor(child.transform()), nullptr);

  Destroy(ball);
  Step();
  // The count is read after a step, by which time the destroyed body has to be gone from the
  // module's records.
  EXPECT_EQ(interpolation.bodyCount(), 0U);
}

}  // namespace
}  // namespace engine::gl::testing
