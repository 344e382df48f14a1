/*
 * Runs the paint editor, the colour picker and the car shop together on a factory-built car, and
 * checks that edits reach both the car itself and the customs record it is dressed from. The tests
 * that need a car spawn it before the shop is shown, because the shop takes its car from the
 * target manager at that moment. Colours enter through the slider callbacks, pass the picker and
 * land on whatever part the editor's mode points at. Saving is a separate step that writes the
 * record to the car's file. File and input state outlives a single test, so it is reset before and
 * after each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/cars/CarFactory.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "game/car/Customs.h"
#include "game/car/PaintMode.h"
#include "game/car/WheelConjunct.h"
#include "game/car/WheelManager.h"
#include "game/data/CustomsItems.h"
#include "game/data/Files.h"
#include "game/gameplay/TargetManager.h"
#include "game/store/CarShopUI.h"
#include "game/ui/ColorPicker.h"
#include "game/ui/Slider.h"
#include "game/ui/UIHVSlider.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Color;
using game::PaintMode;

// A part is a mesh plus a slot in its material list. The checked at() turns a bad slot, a negative
// one included, into a failed test rather than a stray read.
Color MaterialColor(const game::PaintPart& part) {
  return part.mesh->materials().at(static_cast<std::size_t>(part.mat))->GetColor("_Color");
}

// The paint shop over a real car model: the target manager's car, the shop holding it, the
// editor and a picker whose sliders the test moves through their callbacks.
class PaintShopTest : public testing_support::EngineTest {
 protected:
  PaintShopTest() {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    // Centred at -0.5 and 1 high, the box has its top face at y = 0, so the car placed at 0.05
    // starts just above it.
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = engine::Vector3{100.0F, 1.0F, 100.0F};
  }
  ~PaintShopTest() override {
    game::Files::ResetForTests();
    kit::InputModel::Reset();
  }
  // The factory is released last, so it is still alive while the base teardown deals with the
  // engine and the car built from it.
  void TearDown() override {
    EngineTest::TearDown();
    factory_.reset();
  }

  // Call it once per test and before the shop is shown. A second call would replace the factory
  // behind the first car and add a second target manager.
  game::Customs& SpawnCar() {
    factory_ = std::make_unique<content::CarFactory>();
    engine::GameObject& root = factory_->Build(0);
    root.transform().SetPosition({0.0F, 0.05F, 0.0F});
    auto& customs = *root.GetComponent<game::Customs>();
    customs.car->playerControlled = false;
    auto& manager = engine::GameObject::Create("Targets").AddComponent<game::TargetManager>();
    manager.target = engine::Ref<kit::VehicleController>(*customs.car);
    // The customs are applied only after a delay. Waiting slightly past it keeps that first
    // application from landing on top of the edits a test makes.
    StepSeconds(game::Customs::kApplyDelay + 0.05);  // started and dressed from its record
    return customs;
  }

  // The shop and the editor, hidden until shown; the picker closed.
  void BuildShop() {
    engine::GameObject& pickerObject = engine::GameObject::Create("Picker");
    // Switched off before its components are added, so the references below are in place by the
    // time the picker first becomes active. The shop and editor objects are built the same way.
    pickerObject.SetActive(false);
    auto& group = pickerObject.AddComponent<engine::CanvasGroup>();
    engine::GameObject& hueObject = engine::GameObject::Create("Hue", &pickerObject.transform());
    hue = &hueObject.AddComponent<game::Slider>();
    engine::GameObject& squareObject =
        engine::GameObject::Create("Square", &pickerObject.transform());
    square = &squareObject.AddComponent<game::UIHVSlider>();
    picker = &pickerObject.AddComponent<game::ColorPicker>();
    picker->hueSlider = engine::Ref<game::Slider>(*hue);
    picker->adjustsSlider = engine::Ref<game::UIHVSlider>(*square);
    picker->group = engine::Ref<engine::CanvasGroup>(group);

    shopObject = &engine::GameObject::Create("CarShop");
    shopObject->SetActive(false);
    shop = &shopObject->AddComponent<game::CarShopUI>();
    editorObject = &engine::GameObject::Create("PaintMode");
    editorObject->SetActive(false);
    editor = &editorObject->AddComponent<PaintMode>();
    // The editor gets its colours from the picker and its car through the shop, which is why
    // clearing `paint` leaves it nothing to save.
    editor->picker = engine::Ref<game::ColorPicker>(*picker);
    editor->paint = engine::Ref<game::CarShopUI>(*shop);
  }

  void ShowShop() {
    shopObject->SetActive(true);
    editorObject->SetActive(true);
    Step();
  }
  // What the picker hands on for hue `h` at full saturation and brightness.
  void Pick(float h) {
    // Saturation and brightness go first so that the hue callback, coming last, completes the
    // colour. Hue 0 then gives red, 1/3 green and 2/3 blue.
    square->onChange({1.0F, 1.0F});
    hue->onChangeValue(h);
  }
  // Opening and closing are animated, and a closing picker stays active until its animation ends.
  // The extra 0.1 s makes PickerOpen read the final state.
  void Settle() { StepSeconds(game::ColorPicker::kAnimationSeconds + 0.1); }
  bool PickerOpen() const { return picker->gameObject().activeSelf(); }

  std::unique_ptr<content::CarFactory> factory_;
  // These point at objects the engine owns. They are null until BuildShop fills them, so a test
  // must call it before using them.
  game::Slider* hue = nullptr;
  game::UIHVSlider* square = nullptr;
  game::ColorPicker* picker = nullptr;
  engine::GameObject* shopObject = nullptr;
  game::CarShopUI* shop = nullptr;
  engine::GameObject* editorObject = nullptr;
  PaintMode* editor = nullptr;
};

TEST_F(PaintShopTest, TheShopTakesTheTargetCarAndKeepsItOverItsPoint) {
  game::Customs& car = SpawnCar();
  BuildShop();
  engine::GameObject& point = engine::GameObject::Create("Point");
  // The height of 9 is far from the car's own, so copying the whole position instead of just x and
  // z would fail the check below.
  point.transform().SetPosition({4.0F, 9.0F, -3.0F});
  // ShowShop is not needed here: setting the point activates the shop, and the shop finds its car
  // as it comes up.
  shop->SetCarPoint(engine::Ref<engine::Transform>(point.transform()));
  EXPECT_TRUE(shopObject->activeSelf()) << "setting the point shows the shop";
  ASSERT_EQ(shop->currentCar.Get(), &car);
  EXPECT_EQ(&shop->shopItems(), &car.items) << "one record: what is edited is what is applied";

  const float height = car.transform().position().y;
  Step();
  EXPECT_FLOAT_EQ(car.transform().position().x, 4.0F);
  EXPECT_FLOAT_EQ(car.transform().position().z, -3.0F);
  EXPECT_NEAR(car.transform().position().y, height, 0.05F) << "keeps its own height";
  // Moving the point after the car has arrived proves that the shop follows it from step to step
  // rather than placing the car once.
  point.transform().SetPosition({-2.0F, 0.0F, 7.0F});
  Step();
  EXPECT_FLOAT_EQ(car.transform().position().x, -2.0F);
  EXPECT_FLOAT_EQ(car.transform().position().z, 7.0F);
}

// A press for the target already being edited closes the picker, while a press for another target
// changes the mode and leaves it open.
TEST_F(PaintShopTest, TheColourButtonsToggleThePickerBetweenTargets) {
  game::Customs& car = SpawnCar();
  BuildShop();
  ShowShop();
  // The first showing starts on the body, so it closes the picker rather than opening it.
  EXPECT_EQ(editor->mode(), PaintMode::kClosed);
  Settle();
  EXPECT_FALSE(PickerOpen());

  editor->SetChassisMode();
  EXPECT_EQ(editor->mode(), PaintMode::kBody);
  Settle();
  EXPECT_TRUE(PickerOpen());
  Pick(0.0F);
  EXPECT_EQ(MaterialColor(car.chassis.at(0)), Color::Red()) << "on the car at once";
  EXPECT_EQ(car.items.colors.paint, Color::Red()) << "and in the record";

  // Windows while the body picker is open: the target switches, the picker stays open.
  editor->SetWindowMode();
  EXPECT_EQ(editor->mode(), PaintMode::kWindows);
  // Checked before Settle on purpose: switching restarts the opening animation, so right after the
  // press the scale is back at its closed value.
  EXPECT_NEAR(picker->transform().localScale().x, game::ColorPicker::kClosedScale, 1e-4F)
      << "one opening from the start";
  Settle();
  EXPECT_TRUE(PickerOpen());
  Pick(2.0F / 3.0F);
  EXPECT_EQ(MaterialColor(car.windows.at(0)), Color::Blue());
  EXPECT_EQ(car.items.colors.windows, Color::Blue());
  EXPECT_EQ(car.items.colors.paint, Color::Red()) << "the body is left alone";

  editor->SetWindowMode();  // pressed again: closes
  EXPECT_EQ(editor->mode(), PaintMode::kClosed);
  Settle();
  EXPECT_FALSE(PickerOpen());

  // The picker is closed at this point, so the wheels button has to open it as well as choose the
  // target.
  editor->SetWheelsMode();
  Settle();
  EXPECT_TRUE(PickerOpen());
  Pick(1.0F / 3.0F);
  const game::WheelConjunct& wheel = *car.wheelManager->wheels.at(0);
  EXPECT_EQ(wheel.rim->sharedMaterial()->GetColor("_Color"), Color::Green());
  EXPECT_EQ(car.items.colors.wheels, Color::Green());
  editor->SetWheelsMode();
  EXPECT_EQ(editor->mode(), PaintMode::kClosed);
  editor->SetChassisMode();  // from closed: opens on the body
  EXPECT_EQ(editor->mode(), PaintMode::kBody);
}

TEST_F(PaintShopTest, WheelSlidersApplyAndRecordTheirValues) {
  game::Customs& car = SpawnCar();
  BuildShop();
  ShowShop();

  // The slider hands over a float and the model number is its whole part: 2.9 gives model 2, where
  // rounding would give 3.
  editor->SetCarWheelModel(2.9F);
  EXPECT_EQ(car.wheelManager->wheels.at(0)->model(), 2);
  EXPECT_EQ(car.items.adjusts.wheels, 2);

  // A value of 3 lies above the suspension limit. The colliders get the limit while the record
  // keeps the 3, so the two differ from here on.
  editor->SetCarSuspension(3.0F);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(car.car->wheels.at(i)->collider()->suspensionDistance,
                    game::WheelManager::kMaxSuspension);
  }
  EXPECT_FLOAT_EQ(car.items.adjusts.wheelSuspension, 3.0F) << "recorded as given";
  car.ApplyCustoms();
  EXPECT_FLOAT_EQ(car.car->wheels.at(0)->collider()->suspensionDistance,
                  game::WheelManager::kMaxSuspension)
      << "the next application clamps it again";

  editor->SetCarWheelMetalness(0.8F);
  EXPECT_FLOAT_EQ(car.items.colors.wheelMetalness, 0.8F);
  EXPECT_FLOAT_EQ(car.wheelManager->wheels.at(0)->rim->sharedMaterial()->GetFloat("_Reflex"), 0.8F);
  editor->SetCarWheelSize(0.35F);
  EXPECT_FLOAT_EQ(car.items.adjusts.wheelSize, 0.35F);
  // Blend shape weights run from 0 to 100, so a size of 0.35 becomes a weight of 35.
  EXPECT_FLOAT_EQ(car.wheelManager->wheels.at(0)->tire->GetBlendShapeWeight(0), 35.0F);
}

TEST_F(PaintShopTest, SavingWritesTheModelsFileAndWithoutACarDoesNothing) {
  game::Customs& car = SpawnCar();
  BuildShop();
  ShowShop();
  editor->SetChassisMode();
  Settle();
  Pick(0.0F);
  editor->SetCarWheelModel(1.0F);
  EXPECT_FALSE(game::Files::Exits(car.savetag())) << "edits stay in memory until saved";
  editor->SaveCustomizations();
  ASSERT_TRUE(game::Files::Exits(car.savetag()));
  const auto saved = game::Files::ReadFile<game::CustomsItems>(car.savetag());
  EXPECT_EQ(saved.colors.paint, Color::Red());
  EXPECT_EQ(saved.adjusts.wheels, 1);

  // No car on the stand (the car is gone, the shop shown again without one, or no shop):
  // nothing is written, so the file keeps the saved record.
  const std::string file = car.savetag();
  // The record now says 3 while the file says 1, so any unwanted write below would show. The file
  // name was copied first because `car` is no longer valid once its object is destroyed.
  car.items.adjusts.wheels = 3;
  engine::Destroy(car.gameObject());
  Step();
  editor->SaveCustomizations();
  // Hiding and showing makes the shop look for a car again, and with the old one destroyed it ends
  // up with none.
  shopObject->SetActive(false);
  shopObject->SetActive(true);
  EXPECT_FALSE(shop->currentCar);
  editor->SaveCustomizations();
  editor->paint = {};
  editor->SaveCustomizations();
  // Pending writes are finished before reading, otherwise a wrong save could still be waiting and
  // go unnoticed.
  game::Files::Flush();
  EXPECT_EQ(game::Files::ReadFile<game::CustomsItems>(file).adjusts.wheels, 1);
}

TEST_F(PaintShopTest, ShownWithoutATargetManagerTheShopHasNoCar) {
  // SpawnCar is left out, so there is neither a car nor a target manager. The shop has to log a
  // warning and carry on, and saving has to do nothing.
  BuildShop();
  ShowShop();
  EXPECT_FALSE(shop->currentCar);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kWarning, "without a current car"));
  editor->SaveCustomizations();
  EXPECT_FALSE(game::Files::Exits("Z_1"));
}

}  // namespace
