/*
 * Builds a car from a saved customisation record, renders it offscreen and judges the picture by
 * counting coloured pixels near known world points. The record has to be on file before the
 * factory builds the car, and half a second of stepping then lets it load and take effect. Count
 * projects a world point into the latest shot; the closing comparison of two shots repeats that
 * projection by hand, because it also needs the earlier pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/cars/CarFactory.h"
#include "engine/physics/BoxCollider.h"
#include "game/car/Customs.h"
#include "game/data/Files.h"
#include "tests/engine/gl/RenderTestScene.h"

namespace game_car_render_tests {
namespace {

using engine::Color;
using engine::Vector3;

// The first car model drawn offscreen, seen from its right side at its front wheel.
class CarPictureTest : public engine::gl::testing::RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this check the
    // scene would still be built for a test that will not run.
    if (IsSkipped()) return;
    game::Files::ResetForTests();
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = Vector3{200.0F, 1.0F, 200.0F};
    factory_ = std::make_unique<content::CarFactory>();
  }
  void TearDown() override {
    RenderSceneTest::TearDown();
    factory_.reset();
    game::Files::ResetForTests();
  }

  // Pixels around `centre` (a square of `half` pixels each way) that `match` accepts.
  int Count(const engine::Camera& camera, Vector3 centre, int half,
            bool (*match)(const engine::gl::testing::Rgba&)) const {
    const Vector3 screen = camera.WorldToScreenPoint(centre);
    const int cx = static_cast<int>(screen.x);
    // Screen y grows upward while image rows count down from the top, so screen y = kHeight - 1 is
    // row 0.
    const int cy = kHeight - 1 - static_cast<int>(screen.y);
    int count = 0;
    for (int y = std::max(0, cy - half); y <= std::min(kHeight - 1, cy + half); ++y) {
      for (int x = std::max(0, cx - half); x <= std::min(kWidth - 1, cx + half); ++x) {
        if (match(At(x, y))) ++count;
      }
    }
    return count;
  }

  std::unique_ptr<content::CarFactory> factory_;
};

bool Magenta(const engine::gl::testing::Rgba& p) {
  // Comparing channels with each other, not with fixed values, lets darker shades of the paint
  // match too; grey has equal channels and fails.
  return p.r > p.g + 50 && p.b > p.g + 50;
}
bool Green(const engine::gl::testing::Rgba& p) {
  return p.g > p.r + 40 && p.g > p.b + 40;
}

TEST_F(CarPictureTest, ThePaintAndTheRimModelOfTheSavedRecordShow) {
  // The model's saved record: magenta paint, green rims of model 2.
  game::CustomsItems saved = factory_->models()[0].items;
  saved.colors.paint = Color{0.9F, 0.1F, 0.85F, 1.0F};
  saved.colors.wheels = Color{0.1F, 0.9F, 0.15F, 1.0F};
  saved.adjusts.wheels = 2;
  game::Files::WriteFile("Z_" + factory_->models()[0].id, saved);

  engine::GameObject& car = factory_->Build(0);
  auto& customs = *car.GetComponent<game::Customs>();
  customs.car->playerControlled = false;
  StepSeconds(0.5);  // started, loaded, applied, settled

  const engine::Transform& wheel = customs.car->wheels[1]->transform();  // front right
  const Vector3 hub = wheel.position() + Vector3{0.0F, -0.1F, 0.0F};
  // Eye and target are raised by the same 0.3, so the view is level and looks along -x from 2.2
  // units away.
  engine::Camera& camera =
      AddCamera(hub + Vector3{2.2F, 0.3F, 0.0F}, hub + Vector3{0.0F, 0.3F, 0.0F}, Color::Black());
  AddSun({30.0F, -90.0F, 0.0F}, false);
  Shot("car-rim2");
  const Vector3 door = hub + Vector3{0.0F, 0.55F, -0.6F};
  // A half of 6 covers 13 x 13 = 169 pixels, so more than 80 asks for about half the patch. The 14
  // used at the hub covers 29 x 29 = 841.
  EXPECT_GT(Count(camera, door, 6, Magenta), 80) << "the saved paint on the body";
  const int rim2 = Count(camera, hub, 14, Green);
  EXPECT_GT(rim2, 40) << "the saved rim colour on the rim";

  // Another rim model in the same colour draws other spokes: many wheel pixels change.
  const std::vector<std::uint8_t> before = pixels_;
  customs.SetWheelModel(1);
  Shot("car-rim1");
  EXPECT_GT(Count(camera, hub, 14, Green), 40);
  const Vector3 screen = camera.WorldToScreenPoint(hub);
  const int cx = static_cast<int>(screen.x);
  const int cy = kHeight - 1 - static_cast<int>(screen.y);
  int changed = 0;
  for (int y = cy - 14; y <= cy + 14; ++y) {
    for (int x = cx - 14; x <= cx + 14; ++x) {
      const auto i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
      int delta = 0;
      for (std::size_t c = 0; c < 3; ++c)
        delta += std::abs(before[i + c] - pixels_[i + c]);
      // The differences of three channels are summed: 20 in each gives 60 and does not count, 21
      // in each gives 63 and does.
      if (delta > 60) ++changed;
    }
  }
  EXPECT_GT(changed, 40) << "the spokes moved";
}

}  // namespace
}  // namespace game_car_render_tests
