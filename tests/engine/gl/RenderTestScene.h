#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/ShaderGlobals.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/gl/PngFile.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/gl/RenderTestWindow.h"
#include "tests/support/EngineFixture.h"

namespace engine::gl::testing {

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
  int brightness() const { return r + g + b; }
};

// A 1 m cube centred on the origin: 24 vertices, flat normals, front faces wound clockwise as
// seen from outside in the engine's left-handed space (the winding RecalculateNormals turns
// outwards).
inline std::shared_ptr<Mesh> TestCube() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "TestCube";
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<int> triangles;
  for (const Vector3& n : normals) {
    // Two axes across the face with u × v = n, so corners in u, v order turn clockwise seen
    // from outside in a left-handed frame.
    const Vector3 u = std::abs(n.y) > 0.5F ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    const Vector3 v = Vector3::Cross(n, u);
    const int base = mesh->vertexCount();
    for (const auto& [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      mesh->vertices().push_back((n + u * static_cast<float>(su) + v * static_cast<float>(sv)) *
                                 0.5F);
      mesh->normals().push_back(n);
      mesh->uv().push_back({su > 0 ? 1.0F : 0.0F, sv > 0 ? 1.0F : 0.0F});
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh->SetTriangles(triangles);
  return mesh;
}

inline std::shared_ptr<Material> Paint(Color color) {
  auto material = std::make_shared<Material>("Default", "TestPaint");
  material->SetColor(color);
  return material;
}

// A headless engine plus a hidden offscreen window, a render target and an initialised
// renderer. Skips the test when no GL context can be had. Set CORVANTEL_RENDER_PNG_DIR to get
// every Shot as a PNG to look at.
class RenderSceneTest : public testing_support::EngineTest {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    Platform::ResetForTests();
    ShaderGlobals::ResetForTests();
    // Camera::WorldToScreenPoint then speaks in the target's pixels.
    Platform::screen().width = kWidth;
    Platform::screen().height = kHeight;
    std::string why;
    window_ = OpenTestWindow(why);
    if (!window_) GTEST_SKIP() << "No OpenGL context on this machine: " << why;
    target_ = RenderTarget::Create(kWidth, kHeight);
    ASSERT_NE(target_, nullptr);
    renderer_ = std::make_unique<SceneRenderer>();
    std::string error;
    ASSERT_TRUE(renderer_->Initialize(error)) << error;
  }

  void TearDown() override {
    EngineTest::TearDown();  // components go before the GL objects
    renderer_.reset();
    target_.reset();
    window_.reset();
    ShaderGlobals::ResetForTests();
    Platform::ResetForTests();
  }

  Camera& AddCamera(Vector3 position, Vector3 lookAt, Color background = Color{0, 0, 1, 1}) {
    GameObject& object = GameObject::Create("Camera");
    object.transform().SetPosition(position);
    object.transform().LookAt(lookAt);
    auto& camera = object.AddComponent<Camera>();
    camera.clearFlags = CameraClearFlags::kSolidColor;
    camera.backgroundColor = background;
    return camera;
  }

  GameObject& AddBox(Vector3 position, Vector3 size, Color color, float reflex = 0.0F) {
    if (!cube_) cube_ = TestCube();
    GameObject& object = GameObject::Create("Box");
    object.transform().SetPosition(position);
    object.transform().SetLocalScale(size);
    object.AddComponent<MeshFilter>().sharedMesh() = cube_;
    auto material = Paint(color);
    if (reflex > 0.0F) material->SetFloat("_Reflex", reflex);
    object.AddComponent<MeshRenderer>().SetSharedMaterial(material);
    return object;
  }

  Light& AddSun(Vector3 euler, bool shadows = true) {
    GameObject& object = GameObject::Create("Sun");
    object.transform().SetEulerAngles(euler);
    auto& light = object.AddComponent<Light>();
    light.type = LightType::kDirectional;
    light.shadows = shadows ? LightShadows::kSoft : LightShadows::kNone;
    return light;
  }

  // Renders one frame (after a frame of the engine) and keeps its pixels.
  void Shot(const std::string& name = {}) {
    Step();
    renderer_->Render(target_->framebuffer(), kWidth, kHeight);
    pixels_ = target_->ReadPixels();
    const char* dir = std::getenv("CORVANTEL_RENDER_PNG_DIR");
    if (dir != nullptr && !name.empty()) {
      std::string error;
      SavePng(std::string(dir) + "/" + name + ".png", kWidth, kHeight, pixels_, error);
    }
  }

  // The pixel where `world` lands in the last shot of `camera`.
  Rgba AtWorld(const Camera& camera, Vector3 world) const {
    const Vector3 screen = camera.WorldToScreenPoint(world);
    return At(static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y));
  }

  // Pixel x, y from the top-left.
  Rgba At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
      ADD_FAILURE() << "pixel " << x << "," << y << " is outside the shot";
      return {};
    }
    const auto i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderTarget> target_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::shared_ptr<Mesh> cube_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine::gl::testing
