#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/gl/DesktopModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/store/Aviso.h"
#include "game/store/GarageCar.h"
#include "game/store/StoreUI.h"
#include "tests/support/EngineFixture.h"

namespace {

// The real menu scene drawn offscreen at the window's size, its store and garage opened with
// their home buttons as a player would. Set CORVANTEL_MENU_PNG_DIR to keep the pictures.
class MenuScreensTest : public testing_support::EngineTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    engine::Prefs::ResetForTests();
    engine::gl::WindowOptions options;
    options.videoDriver = "offscreen";
    options.hidden = true;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    desktop = &engine().Module<engine::gl::DesktopModule>();
    std::string error;
    if (!desktop->Open(options, error)) GTEST_SKIP() << "no offscreen GL: " << error;
    desktop->renderEnabled() = false;  // software GL: draw only the frames looked at
    content::RegisterBuildList();
    engine().LoadFirstScene("Menu");
    StepSeconds(2.0);  // past the opening shot
  }
  void TearDown() override {
    EngineTest::TearDown();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    engine::Prefs::ResetForTests();
  }

  // A button by name, or by "Root/Child" path.
  static void Press(const std::string& button) {
    const std::size_t slash = button.find('/');
    engine::GameObject* object = engine::FindGameObject(button.substr(0, slash));
    if (object != nullptr && slash != std::string::npos) {
      engine::Transform* child = object->transform().Find(button.substr(slash + 1));
      object = child != nullptr ? &child->gameObject() : nullptr;
    }
    ASSERT_NE(object, nullptr) << button;
    object->GetComponent<engine::Button>()->Click();
  }
  // Steps `seconds`, drawing the last frame.
  void StepAndDraw(double seconds) {
    StepSeconds(seconds);
    desktop->renderEnabled() = true;
    Step();
    desktop->renderEnabled() = false;
  }
  // Pixels of the middle fifth of the frame that look like the starter car's blue paint.
  int BluePixelsInTheMiddle() const {
    int w = 0;
    int h = 0;
    const std::vector<std::uint8_t> pixels = desktop->ReadPixels(w, h);
    int blue = 0;
    for (int y = h * 2 / 5; y < h * 3 / 5; ++y) {
      for (int x = w * 2 / 5; x < w * 3 / 5; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)) *
                              4;
        if (pixels[i + 2] > pixels[i] + 80 && pixels[i + 2] > pixels[i + 1] + 40) ++blue;
      }
    }
    return blue;
  }
  void Keep(const std::string& name) const {
    const char* dir = std::getenv("CORVANTEL_MENU_PNG_DIR");
    if (dir == nullptr) return;
    std::string error;
    EXPECT_TRUE(desktop->SaveScreenshot(std::string(dir) + "/" + name, error)) << error;
  }

  engine::gl::DesktopModule* desktop = nullptr;
};

TEST_F(MenuScreensTest, StoreAndGarageShowTheirCarsAndABoughtCarReachesTheGarage) {
  Press("StoreButton");
  StepAndDraw(1.0);
  auto* store = engine::FindObjectOfType<game::StoreUI>();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->carName->text(), "Vento");
  EXPECT_GT(BluePixelsInTheMiddle(), 2000) << "the car on the store stand";
  Keep("store.png");

  // One step forward: the next car, not owned, with its price; bought through the popups.
  Press("Next");
  StepAndDraw(1.0);
  EXPECT_EQ(store->currentIndex, 1);
  ASSERT_TRUE(store->buyOption->activeSelf());
  Keep("store-next.png");
  Press("Comprar");
  StepSeconds(0.5);
  game::Aviso::instance()->OK();
  StepAndDraw(1.0);
  EXPECT_EQ(game::Save::coins(), 15000 - store->database->cars[1].price);
  Keep("store-unlocked.png");
  store->unlock->Dismis();
  StepSeconds(0.5);

  Press("StorePanel/Back");
  StepSeconds(1.0);
  EXPECT_EQ(store->currentIndex, 1) << "the bought car stays on the stand";

  // Reopened, the store starts from the car to drive again.
  Press("StoreButton");
  StepSeconds(1.0);
  EXPECT_EQ(store->currentIndex, 0);
  EXPECT_EQ(store->carName->text(), "Vento");
  Press("StorePanel/Back");
  StepSeconds(1.0);

  Press("GarageButton");
  StepAndDraw(1.0);
  auto* garage = engine::FindObjectOfType<game::GarageCar>();
  ASSERT_NE(garage, nullptr);
  ASSERT_EQ(garage->items.size(), 2U);
  EXPECT_EQ(garage->items[0]->title->text(), "Vento");
  EXPECT_EQ(garage->items[1]->title->text(), store->database->cars[1].name);
  EXPECT_TRUE(garage->carController);
  EXPECT_GT(BluePixelsInTheMiddle(), 2000) << "the car on the garage stand";
  Keep("garage.png");
}

}  // namespace
