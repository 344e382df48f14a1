/*
 * Drives the paint shop the way a player would, by moving a scripted mouse over real scenes and
 * then checking the car, the editor mode and the save files. A scene is loaded at a fixed screen
 * size, parts of the open panel are looked up by path, their local points are turned into screen
 * points, and clicks are sent there. One test goes from the menu into the shop and back. The other
 * starts in the shop scene, changes window colour and rim model, and reads the saved file back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/car/Customs.h"
#include "game/car/PaintMode.h"
#include "game/car/WheelConjunct.h"
#include "game/car/WheelManager.h"
#include "game/data/CustomsItems.h"
#include "game/data/Files.h"
#include "game/store/CarShopUI.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using engine::Color;
using engine::Vector2;

// The paint shop as built for the game, on a 1920 × 1080 screen, clicked and dragged with the
// mouse through the event system.
class PaintPanelTest : public game_data_tests::SaveTest {
 protected:
  // The screen size is set before the scene loads because some clicks use fixed pixel positions,
  // such as {960, 150}, which hold only at 1920 × 1080. The build list is registered before a
  // scene is asked for by name.
  void Load(const char* scene) {
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    content::RegisterBuildList();
    engine().LoadFirstScene(scene);
    StepSeconds(1.5);
  }
  // Looks the panel up afresh on each call. A missing panel or path throws, so the running test
  // fails with the name instead of going on with a null pointer. The cast is unchecked, so the
  // path must lead to a UI element.
  static engine::RectTransform& Part(const std::string& path) {
    engine::GameObject* panel = engine::FindGameObject("PaintPanel");
    if (panel == nullptr) throw std::runtime_error("no paint panel showing");
    engine::Transform* found = panel->transform().Find(path);
    if (found == nullptr) throw std::runtime_error("no " + path);
    return static_cast<engine::RectTransform&>(*found);
  }
  // The screen point of a local point of `rect`.
  static Vector2 On(const engine::RectTransform& rect, Vector2 local = {}) {
    const engine::Vector3 world = rect.LocalToWorld({local.x, local.y, 0.0F});
    return {world.x, world.y};
  }
  // The pointer gets a frame at its new position before the button goes down, and another frame
  // for the click to be handled.
  void ClickAt(Vector2 screen) {
    engine::ScriptedInputBackend& mouse = engine::Input::Script();
    mouse.SetMousePosition(screen);
    Step();
    mouse.ClickMouseButton(0);
    Step();
  }
  static Color Rgb(Color c) { return {c.r, c.g, c.b, 1.0F}; }
};

TEST_F(PaintPanelTest, TheMenuOpensThePaintShopAndGoesBackHome) {
  Load("Menu");
  ClickAt({960, 150});  // "Pintura"
  StepSeconds(0.6);
  ASSERT_NE(engine::FindGameObject("PaintPanel"), nullptr);
  EXPECT_EQ(engine::FindGameObject("Home"), nullptr);
  // The shop works on the car to drive, the one on the store's stand.
  auto* shop = engine::FindObjectOfType<game::CarShopUI>();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(shop->currentCar);
  EXPECT_EQ(shop->currentCar->id(), "1") << "catalog car 0, the starter car";
  EXPECT_FALSE(log().Contains(engine::LogLevel::kWarning, "without a current car"));
  ClickAt(On(Part("Save")));
  EXPECT_FALSE(log().Contains(engine::LogLevel::kError, "Missing"));
  EXPECT_TRUE(game::Files::Exits("Z_1")) << "saving writes the model's file";
  ClickAt(On(Part("Back")));
  StepSeconds(0.6);
  EXPECT_NE(engine::FindGameObject("Home"), nullptr);
  EXPECT_EQ(engine::FindGameObject("PaintPanel"), nullptr);
}

TEST_F(PaintPanelTest, ButtonsAndSlidersDressTheShopCarAndSaveWritesIt) {
  Load("PaintShop");
  auto* shop = engine::FindObjectOfType<game::CarShopUI>();
  ASSERT_NE(shop, nullptr);
  game::Customs& car = *shop->currentCar;
  auto* editor = engine::FindObjectOfType<game::PaintMode>();
  ASSERT_EQ(editor->mode(), game::PaintMode::kBody) << "the scene opens the body picker";

  // Later steps depend on this mode change: the same colour picker paints whichever part is being
  // edited.
  ClickAt(On(Part("Box/Windows")));
  EXPECT_EQ(editor->mode(), game::PaintMode::kWindows);
  StepSeconds(0.6);
  // A quarter along the hue bar: hue 0.25 with the start colour's saturation and brightness.
  const engine::RectTransform& hue = Part("Box/ColorPicker/Hue");
  // Local x is counted from the pivot, so with a centred pivot -0.25 of the width lies at 0.5 -
  // 0.25 = 0.25 from the left edge.
  ClickAt(On(hue, {-hue.rect().width * 0.25F, 0.0F}));
  float h = 0.0F;
  float s = 0.0F;
  float v = 0.0F;
  // The start colour gives s = (0.8 - 0.1) / 0.8 = 0.875 and v = 0.8. With hue 0.25 the expected
  // colour is then about (0.45, 0.8, 0.1).
  Color::RGBToHSV(Color{0.8F, 0.1F, 0.1F, 1.0F}, h, s, v);
  const Color expected = Color::HSVToRGB(0.25F, s, v);
  engine::MeshRenderer& glass = *car.windows.at(0).mesh;
  const Color shown =
      glass.materials().at(static_cast<std::size_t>(car.windows[0].mat))->GetColor("_Color");
  EXPECT_NEAR(shown.r, expected.r, 1e-3F);
  EXPECT_NEAR(shown.g, expected.g, 1e-3F);
  EXPECT_NEAR(shown.b, expected.b, 1e-3F);
  EXPECT_EQ(car.items.colors.windows, shown);

  // The rim model slider near its right end: the last of the four models.
  const engine::RectTransform& rims = Part("Box/RimModel");
  // 0.45 right of the centre is 0.95 of the width, and models count from 0, so the last one is 3.
  ClickAt(On(rims, {rims.rect().width * 0.45F, 0.0F}));
  EXPECT_EQ(car.wheelManager->wheels.at(0)->model(), 3);
  EXPECT_EQ(car.items.adjusts.wheels, 3);

  // Checked before the click, since a file left from earlier would make the later check pass
  // without any save.
  EXPECT_FALSE(game::Files::Exits(car.savetag()));
  ClickAt(On(Part("Save")));
  game::Files::Flush();
  ASSERT_TRUE(game::Files::Exits(car.savetag()));
  const auto saved = game::Files::ReadFile<game::CustomsItems>(car.savetag());
  EXPECT_EQ(saved.colors.windows, shown);
  EXPECT_EQ(saved.adjusts.wheels, 3);
}

}  // namespace
