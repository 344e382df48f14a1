/*
 * Checks how a camera maps points between world, viewport and screen, how the main camera is
 * chosen, how layers are masked, and how the render registry follows the life of its components.
 * Camera tests share a fixture that owns an engine and resets the platform before and after, since
 * the screen size lives there and one test changes it. Screen points carry the depth in z, so they
 * can be mapped back to the world. The registry test needs no screen and creates its own engine.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vector3;

class RenderCameraTest : public testing::Test {
 protected:
  // Runs after `engine_` is built, and the destructor body runs before `engine_` goes, so both
  // resets happen while the engine exists.
  RenderCameraTest() { engine::Platform::ResetForTests(); }
  ~RenderCameraTest() override { engine::Platform::ResetForTests(); }

  engine::Camera& NewCamera(const char* tag = "Untagged") {
    auto& object = engine::GameObject::Create("cam");
    object.tag = tag;
    return object.AddComponent<engine::Camera>();
  }

  engine::Engine engine_;
};

TEST_F(RenderCameraTest, ProjectsOntoTheScreenOfThePlatform) {
  engine::Camera& cam = NewCamera();
  cam.fieldOfView = 90.0F;  // half-height equals depth
  const float aspect = 1280.0F / 720.0F;
  struct Case {
    Vector3 world;
    Vector3 screen;
  };
  // The origin is the lower left corner. For {0, 2, 4} the half-height at depth 4 is 4, so the
  // point sits half-way up the upper half: 360 + 0.5 * 360 = 540.
  const Case cases[] = {
      {{0, 0, 10}, {640, 360, 10}},
      {{0, 10, 10}, {640, 720, 10}},
      {{-10 * aspect, -10, 10}, {0, 0, 10}},
      {{0, 2, 4}, {640, 540, 4}},
  };
  for (const Case& c : cases) {
    const Vector3 s = cam.WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3F);
    EXPECT_NEAR(s.y, c.screen.y, 1e-3F);
    EXPECT_NEAR(s.z, c.screen.z, 1e-5F);
    EXPECT_TRUE(engine::Approximately(cam.ScreenToWorldPoint(s), c.world));
  }
  engine::Platform::screen().width = 800;
  engine::Platform::screen().height = 800;
  // At aspect 1 the half-width at depth 10 is also 10, so the point lands on the right edge. The
  // camera must pick up the new size on this call.
  EXPECT_NEAR(cam.WorldToScreenPoint({10, 0, 10}).x, 800.0F, 1e-3F);
}

TEST_F(RenderCameraTest, FollowsItsTransformAndTarget) {
  engine::Camera& cam = NewCamera();
  cam.transform().SetPosition({5, 0, 0});
  cam.transform().SetEulerAngles({0, 90, 0});  // looking along +x
  cam.targetTexture = std::make_shared<engine::Texture>("thumb", 200, 100);
  const Vector3 ahead = cam.WorldToScreenPoint({15, 0, 0});
  // The centre of the 200 x 100 texture, which replaces the platform's screen as the target.
  EXPECT_NEAR(ahead.x, 100.0F, 1e-3F);
  EXPECT_NEAR(ahead.y, 50.0F, 1e-3F);
  EXPECT_NEAR(ahead.z, 10.0F, 1e-4F);
  EXPECT_GT(cam.WorldToScreenPoint({15, 0, -1}).x, 100.0F);  // turned right, -z is on its right
  const Vector3 corner = cam.ViewportToWorldPoint({1, 1, 2});
  EXPECT_NEAR(cam.WorldToViewportPoint(corner).x, 1.0F, 1e-5F);
  EXPECT_NEAR(cam.WorldToViewportPoint(corner).y, 1.0F, 1e-5F);
}

TEST_F(RenderCameraTest, OrthographicViewIgnoresDepth) {
  engine::Camera& cam = NewCamera();
  cam.orthographic = true;
  cam.orthographicSize = 5.0F;
  for (const float depth : {1.0F, 50.0F}) {
    // orthographicSize is half the view height, so y = 5 is the top edge at either depth.
    EXPECT_NEAR(cam.WorldToScreenPoint({0, 5, depth}).y, 720.0F, 1e-3F);
    EXPECT_TRUE(engine::Approximately(cam.ScreenToWorldPoint({640, 0, depth}), {0, -5, depth}));
  }
}

TEST_F(RenderCameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(engine::Camera::main(), nullptr);
  NewCamera();
  engine::Camera& disabled = NewCamera("MainCamera");
  disabled.SetEnabled(false);
  engine::Camera& first = NewCamera("MainCamera");
  engine::Camera& second = NewCamera("MainCamera");
  EXPECT_EQ(engine::Camera::main(), &first);
  first.gameObject().SetActive(false);
  EXPECT_EQ(engine::Camera::main(), &second);
  engine::Destroy(second.gameObject());
  // A step runs between the destroy and the checks, so the camera need not vanish at once.
  engine_.Step();
  EXPECT_EQ(engine::Camera::main(), nullptr);
  // Just the untagged camera is left; the disabled, the inactive and the destroyed one do not
  // count.
  EXPECT_EQ(engine::Camera::allCameras().size(), 1U);
}

TEST_F(RenderCameraTest, CullingMaskHasABitPerLayer) {
  engine::Camera& cam = NewCamera();
  EXPECT_TRUE(cam.DrawsLayer(31));
  cam.cullingMask = ~(1 << 8);  // the route line's layer hidden
  EXPECT_FALSE(cam.DrawsLayer(8));
  EXPECT_TRUE(cam.DrawsLayer(3));
  // The mask has bits 0 to 31, so layer 32 must be refused rather than shifted out of range.
  EXPECT_FALSE(cam.DrawsLayer(32));
}

TEST(RenderRegistryTest, ListsLiveComponentsOnly) {
  engine::Engine engine;
  auto& car = engine::GameObject::Create("car");
  auto& body = car.AddComponent<engine::MeshRenderer>();
  auto& headlight = car.AddComponent<engine::Light>();
  auto& route = engine::GameObject::Create("route").AddComponent<engine::LineRenderer>();
  const engine::RenderRegistry& registry = engine::RenderRegistry::Current();
  // Renderers of different types share one list, in the order they were created here.
  EXPECT_EQ(registry.renderers(), (std::vector<engine::Renderer*>{&body, &route}));
  EXPECT_EQ(registry.lights(), (std::vector<engine::Light*>{&headlight}));
  engine::Destroy(car);
  engine.Step();
  EXPECT_EQ(registry.renderers(), (std::vector<engine::Renderer*>{&route}));
  EXPECT_TRUE(registry.lights().empty());
}

}  // namespace
