#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "game/ui/CartesianSlider.h"
#include "game/ui/ColorPicker.h"
#include "game/ui/Slider.h"
#include "game/ui/UIColorQuad.h"
#include "game/ui/UIHVSlider.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Color;
using engine::Vector2;

void ExpectColor(Color actual, Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-3F) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-3F) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-3F) << what;
}

// A picker as the paint shop lays it out: a 400 px hue bar above a 300 x 200 square, both
// off the canvas centre so local and screen space differ.
class ColorPickerTest : public ui_testing::UiTest {
 protected:
  ColorPickerTest() {
    pickerRect = &Rect("Picker", {0, 0}, {600, 500});
    pickerRect->gameObject().SetActive(false);
    group = &pickerRect->gameObject().AddComponent<engine::CanvasGroup>();
    group->alpha() = 0.0F;

    bar = &Rect("Hue", {100, 200}, {400, 40}, pickerRect);
    bar->gameObject().AddComponent<engine::Image>();
    barHandle = &Rect("Handle", {0, 0}, {20, 50}, bar);
    hue = &bar->gameObject().AddComponent<game::Slider>();
    hue->container = engine::Ref<engine::RectTransform>(*bar);
    hue->handle = engine::Ref<engine::RectTransform>(*barHandle);

    square = &Rect("Square", {-100, -50}, {300, 200}, pickerRect);
    squareHandle = &Rect("Handle", {0, 0}, {20, 20}, square);
    adjusts = &square->gameObject().AddComponent<game::UIHVSlider>();
    adjusts->handle = engine::Ref<engine::RectTransform>(*squareHandle);

    previewRect = &Rect("Preview", {-250, 200}, {60, 60}, pickerRect);
    preview = &previewRect->gameObject().AddComponent<engine::Image>();

    picker = &pickerRect->gameObject().AddComponent<game::ColorPicker>();
    picker->hueSlider = engine::Ref<game::Slider>(*hue);
    picker->adjustsSlider = engine::Ref<game::UIHVSlider>(*adjusts);
    picker->preview = engine::Ref<engine::Image>(*preview);
    picker->group = engine::Ref<engine::CanvasGroup>(*group);
    picker->onChangeColor.AddUnownedListener([this](Color c) { raised.push_back(c); });
  }

  // The screen point of a local point of `rect`.
  static Vector2 Screen(const engine::RectTransform& rect, Vector2 local) {
    const engine::Vector3 world = rect.LocalToWorld({local.x, local.y, 0.0F});
    return {world.x, world.y};
  }
  // Presses at `from` and drags to `to`, releasing there.
  void Drag(Vector2 from, Vector2 to) {
    MoveMouse(from);
    Press();
    MoveMouse((from + to) * 0.5F);
    MoveMouse(to);
    Release();
  }
  void OpenPicker() {
    picker->Deploy([this](Color c) { target.push_back(c); });
    StepSeconds(game::ColorPicker::kAnimationSeconds + 0.1);
  }

  engine::RectTransform* pickerRect = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::RectTransform* bar = nullptr;
  engine::RectTransform* barHandle = nullptr;
  game::Slider* hue = nullptr;
  engine::RectTransform* square = nullptr;
  engine::RectTransform* squareHandle = nullptr;
  game::UIHVSlider* adjusts = nullptr;
  engine::RectTransform* previewRect = nullptr;
  engine::Image* preview = nullptr;
  game::ColorPicker* picker = nullptr;
  std::vector<Color> raised;
  std::vector<Color> target;
};

TEST_F(ColorPickerTest, TheHueBarMapsThePointerAndKeepsTheHandleOnTheBar) {
  pickerRect->gameObject().SetActive(true);
  Step();
  std::vector<float> told;
  hue->onChangeValue = [&told](float v) { told.push_back(v); };
  int eventRaised = 0;
  hue->onChange.AddUnownedListener([&eventRaised](float) { ++eventRaised; });
  struct Case {
    float pointerX;  // local to the bar, from its centre
    float value;
    float handleX;
  };
  for (const Case& c : {Case{-300, 0.0F, -200}, Case{-200, 0.0F, -200}, Case{0, 0.5F, 0},
                        Case{100, 0.75F, 100}, Case{900, 1.0F, 200}}) {
    told.clear();
    // Dragged from the bar's centre, off its axis too: the handle stays on the bar.
    Drag(Screen(*bar, {0, 0}), Screen(*bar, {c.pointerX, 15}));
    EXPECT_NEAR(hue->value, c.value, 1e-4F) << "pointer at " << c.pointerX;
    EXPECT_NEAR(barHandle->localPosition().x, c.handleX, 1e-3F) << "pointer at " << c.pointerX;
    EXPECT_FLOAT_EQ(barHandle->localPosition().y, 0.0F);
    ASSERT_FALSE(told.empty()) << "pointer at " << c.pointerX;
    EXPECT_NEAR(told.back(), c.value, 1e-4F);
  }
  // A press alone reports once.
  told.clear();
  MoveMouse(Screen(*bar, {100, 0}));
  Press();
  Release();
  ASSERT_EQ(told.size(), 1U);
  EXPECT_NEAR(told[0], 0.75F, 1e-4F);
  // A drag reports every move; its end adds nothing.
  told.clear();
  Drag(Screen(*bar, {-100, 0}), Screen(*bar, {150, 0}));
  ASSERT_GE(told.size(), 2U);
  EXPECT_NEAR(told.back(), 0.875F, 1e-4F);
  EXPECT_EQ(eventRaised, 0) << "the scene event is not the drag's";

  // Set from code, the handle stands where dragging to that value would have put it.
  hue->SetValue(0.25F);
  EXPECT_NEAR(barHandle->localPosition().x, -100.0F, 1e-3F);
  told.clear();
  MoveMouse(Screen(*bar, {barHandle->localPosition().x, 0}));
  Press();
  Release();
  EXPECT_NEAR(hue->value, 0.25F, 1e-4F);
}

TEST_F(ColorPickerTest, TheSquareCornersAreWhiteThePureHueAndBlackAndTheDragAgrees) {
  adjusts->SetColor(1.0F / 3.0F);
  const engine::UiMesh mesh = adjusts->BuildMesh();
  ASSERT_EQ(mesh.vertexCount(), 4);
  ASSERT_EQ(mesh.triangleCount(), 2);
  const auto& v = mesh.vertices();
  // Centred on the pivot: +-w/2, +-h/2.
  EXPECT_EQ(v[0].position, (engine::Vector3{-150, -100, 0}));
  EXPECT_EQ(v[2].position, (engine::Vector3{150, 100, 0}));
  ExpectColor(v[0].color, Color::Black(), "bottom left");
  ExpectColor(v[1].color, Color::White(), "top left");
  ExpectColor(v[2].color, Color::Green(), "top right: the pure hue");
  ExpectColor(v[3].color, Color::Black(), "bottom right");
  EXPECT_EQ(mesh.indices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));

  picker->startColor = Color::Green();
  OpenPicker();
  // Dragged from inside out past a corner or an edge, the handle stops on it and the picked
  // colour is that corner's colour in the mesh.
  struct Case {
    Vector2 beyond;  // local, outside the square
    Vector2 value;
    Color color;
  };
  const Vector2 topRight{v[2].position.x, v[2].position.y};
  const Vector2 bottomLeft{v[0].position.x, v[0].position.y};
  const Vector2 out{30, 30};
  for (const Case& c : {Case{topRight + out, {1, 1}, Color::Green()},
                        Case{bottomLeft - out, {0, 0}, Color::Black()},
                        Case{{0, bottomLeft.y - 30}, {0.5F, 0}, Color::Black()},
                        Case{{bottomLeft.x - 30, topRight.y + 30}, {0, 1}, Color::White()}}) {
    target.clear();
    Drag(Screen(*square, c.beyond * 0.5F), Screen(*square, c.beyond));
    EXPECT_NEAR(adjusts->value.x, c.value.x, 1e-4F);
    EXPECT_NEAR(adjusts->value.y, c.value.y, 1e-4F);
    ASSERT_FALSE(target.empty());
    ExpectColor(target.back(), c.color, "the picked colour");
    EXPECT_FLOAT_EQ(squareHandle->localPosition().z, 0.0F);
  }
  EXPECT_NEAR(squareHandle->localPosition().x, -150.0F, 1e-3F) << "clamped to the square";
  EXPECT_NEAR(squareHandle->localPosition().y, 100.0F, 1e-3F);
}

TEST_F(ColorPickerTest, ShowingSetsTheSlidersFromTheStartColourAndEveryMoveFeedsBothListeners) {
  picker->startColor = Color{1.0F, 0.5F, 0.0F, 1.0F};  // hue 1/12, full saturation and value
  OpenPicker();
  EXPECT_NEAR(hue->value, 1.0F / 12.0F, 1e-4F);
  EXPECT_NEAR(adjusts->value.x, 1.0F, 1e-4F);
  EXPECT_NEAR(adjusts->value.y, 1.0F, 1e-4F);
  EXPECT_NEAR(barHandle->localPosition().x, -200.0F + 400.0F / 12.0F, 1e-2F);
  ExpectColor(adjusts->color(), Color{1.0F, 0.5F, 0.0F, 1.0F}, "square tinted by the hue");

  // Only the hue moves: the start colour's saturation and brightness stay.
  MoveMouse(Screen(*bar, {0, 0}));  // hue 0.5, cyan
  Press();
  Release();
  ASSERT_EQ(target.size(), 1U);
  ExpectColor(target[0], Color{0.0F, 1.0F, 1.0F, 1.0F}, "cyan, not black");
  ASSERT_EQ(raised.size(), 1U);
  ExpectColor(raised[0], target[0], "the scene event hears the same colour");
  ExpectColor(preview->color(), target[0], "preview");
  ExpectColor(adjusts->color(), Color{0.0F, 1.0F, 1.0F, 1.0F}, "square follows the hue");

  // Half saturation, half brightness on the square.
  const engine::UiMesh mesh = adjusts->BuildMesh();
  const engine::Vector3 centre = (mesh.vertices()[0].position + mesh.vertices()[2].position) * 0.5F;
  MoveMouse(Screen(*square, {centre.x, centre.y}));
  Press();
  Release();
  ASSERT_EQ(target.size(), 2U);
  ExpectColor(target[1], Color::HSVToRGB(0.5F, 0.5F, 0.5F), "half and half");
  EXPECT_NEAR(picker->saturation(), 0.5F, 1e-4F);
  EXPECT_NEAR(picker->brightness(), 0.5F, 1e-4F);
}

TEST_F(ColorPickerTest, OpeningClosingAndSwitchingTargets) {
  OpenPicker();
  EXPECT_TRUE(pickerRect->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 1.0F);
  EXPECT_NEAR(pickerRect->localScale().x, 1.0F, 1e-4F);

  // Switching targets while open: hidden at once, then one opening from 0.8.
  std::vector<Color> windows;
  picker->ChangeMode([&windows](Color c) { windows.push_back(c); });
  EXPECT_TRUE(pickerRect->gameObject().activeSelf());
  EXPECT_NEAR(pickerRect->localScale().x, game::ColorPicker::kClosedScale, 1e-4F);
  StepSeconds(game::ColorPicker::kAnimationSeconds + 0.1);
  EXPECT_TRUE(pickerRect->gameObject().activeSelf());
  EXPECT_NEAR(pickerRect->localScale().x, 1.0F, 1e-4F);
  MoveMouse(Screen(*bar, {0, 0}));
  Press();
  Release();
  EXPECT_EQ(windows.size(), 1U);
  EXPECT_TRUE(target.empty()) << "the old target hears nothing";

  // Deploy without a target on an open picker closes it; the target stays for the closing.
  picker->Deploy({});
  Step();
  MoveMouse(Screen(*bar, {50, 0}));
  Press();
  Release();
  EXPECT_EQ(windows.size(), 2U) << "still fed while closing";
  StepSeconds(game::ColorPicker::kAnimationSeconds + 0.1);
  EXPECT_FALSE(pickerRect->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 0.0F);

  // Closing and opening again at once: the closing's end must not hide the reopened picker.
  OpenPicker();
  picker->Dismiss();
  StepSeconds(0.1);
  picker->Activate();
  StepSeconds(game::ColorPicker::kAnimationSeconds + 0.1);
  EXPECT_TRUE(pickerRect->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha(), 1.0F);
}

TEST_F(ColorPickerTest, TheCartesianPadReportsWhereItsHandleStandsAndCallsNobody) {
  engine::RectTransform& pad = Rect("Pad", {300, -300}, {200, 100});
  pad.gameObject().AddComponent<engine::Image>();
  engine::RectTransform& knob = Rect("Knob", {0, 0}, {10, 10}, &pad);
  auto& slider = pad.gameObject().AddComponent<game::CartesianSlider>();
  slider.container = engine::Ref<engine::RectTransform>(pad);
  slider.handle = engine::Ref<engine::RectTransform>(knob);
  pad.gameObject().SetActive(false);
  pad.gameObject().SetActive(true);  // the limits are taken when shown
  Drag(Screen(pad, {-90, 0}), Screen(pad, {50, 25}));
  EXPECT_NEAR(slider.inversed.x, 0.75F, 1e-4F);
  EXPECT_NEAR(slider.inversed.y, 0.75F, 1e-4F);
  Drag(Screen(pad, {0, 0}), Screen(pad, {500, -500}));
  EXPECT_NEAR(slider.inversed.x, 1.0F, 1e-4F);
  EXPECT_NEAR(slider.inversed.y, 0.0F, 1e-4F);
  EXPECT_NEAR(knob.localPosition().x, 100.0F, 1e-3F);
  EXPECT_NEAR(knob.localPosition().y, -50.0F, 1e-3F);
}

}  // namespace
