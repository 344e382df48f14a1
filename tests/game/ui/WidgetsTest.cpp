/*
 * Tests four small UI components on bare objects, without loading a scene. Pointer handlers, the
 * fitting call and the mesh builder are called directly, and time is stepped only where a scale
 * animates or a component has to act by itself. The expected sizes, scales, vertices and colours
 * are worked out by hand from the inputs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "game/ui/ChildFitSize.h"
#include "game/ui/ClickSound.h"
#include "game/ui/CustomButton.h"
#include "game/ui/GradientPanel.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;

class WidgetsTest : public testing_support::EngineTest {
 protected:
  // Creates the object with a RectTransform as its transform from the start, which is what makes
  // the static cast valid.
  static engine::RectTransform& RectObject(const char* name, engine::Transform* parent = nullptr) {
    engine::GameObject& go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
    return static_cast<engine::RectTransform&>(go.transform());
  }
};

TEST_F(WidgetsTest, CustomButtonShrinksWhileHoveredAndIgnoresThePointerWhenNotInteractable) {
  engine::GameObject& go = engine::GameObject::Create("Button");
  go.transform().SetLocalScale({2.0F, 1.5F, 1.0F});
  auto& button = go.AddComponent<game::CustomButton>();
  // Shown: unit scale; the scale it was made with is what hovering shrinks from.
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 1.0F);
  const engine::PointerEventData pointer;
  button.OnPointerEnter(pointer);
  EXPECT_TRUE(button.IsPointerInside());
  EXPECT_TRUE(button.isHighlighted());
  // The hover scale is 0.9 of the scale the button was made with: 2.0 becomes 1.8 and 1.5 becomes
  // 1.35. It is not taken from the unit scale the button shows at first.
  StepSeconds(0.1);
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 1.8F);
  EXPECT_FLOAT_EQ(go.transform().localScale().y, 1.35F);

  // Made non-interactable while hovered: the exit is ignored and it stays shrunk.
  button.interactable() = false;
  button.OnPointerExit(pointer);
  StepSeconds(0.1);
  EXPECT_TRUE(button.IsPointerInside());
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 1.8F);
  // Entering while not interactable gives no highlight, even though the pointer still counts as
  // inside.
  button.OnPointerEnter(pointer);
  EXPECT_FALSE(button.isHighlighted());

  // Shown again: back to unit scale.
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 1.0F);

  // Once interactable again the exit is obeyed, and the button returns to the scale it was made
  // with, 2.0 by 1.5, not to the unit scale it has when shown.
  button.interactable() = true;
  button.OnPointerExit(pointer);
  StepSeconds(0.1);
  EXPECT_FALSE(button.IsPointerInside());
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 2.0F);
  EXPECT_FLOAT_EQ(go.transform().localScale().y, 1.5F);
}

TEST_F(WidgetsTest, ClickSoundPlaysItsClipOnPressAndEnter) {
  engine::GameObject& go = engine::GameObject::Create("Control");
  auto& source = go.AddComponent<engine::AudioSource>();
  auto& sound = go.AddComponent<game::ClickSound>();
  sound.audioSource = source;
  sound.clip = engine::AudioClip::Create("tick", 2205, 1, 44100);
  sound.OnPointerEnter(engine::PointerEventData{});
  EXPECT_EQ(source.clip, sound.clip);
  EXPECT_TRUE(source.isPlaying());
  // Stopped first, so that the second isPlaying check can be met only by the press and not by the
  // sound begun on entering.
  source.Stop();
  sound.OnPointerDown(engine::PointerEventData{});
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(WidgetsTest, ChildFitSizeTakesTheChildOnTheChosenAxesWithinTheLimits) {
  // The screen size is the upper limit for the fitted size, so the 1280 and 720 in the cases below
  // come from here.
  engine::Platform::screen().width = 1280;
  engine::Platform::screen().height = 720;
  struct Case {
    bool fitWidth, fitHeight;
    // A chosen axis starts from the child's size and the other from the panel's own. When at least
    // one axis is chosen, both are then held between min and the screen, so an own height of 10
    // with a minimum of 50 gives 50 although only the width is fitted.
    Vector2 child, own, min, expected;
  };
  const std::vector<Case> cases = {
      // Width from the child, own height kept.
      {true, false, {300, 40}, {100, 90}, {0, 0}, {300, 90}},
      // Own height limited by the minimum and the screen.
      {true, false, {300, 40}, {100, 10}, {0, 50}, {300, 50}},
      {true, false, {300, 40}, {100, 900}, {0, 0}, {300, 720}},
      // A child wider than the screen gives exactly the screen's width.
      {true, false, {5000, 40}, {100, 90}, {0, 0}, {1280, 90}},
      // A minimum above the screen wins for a smaller value.
      {true, false, {200, 40}, {100, 90}, {1500, 0}, {1500, 90}},
      {false, true, {300, 40}, {100, 90}, {0, 0}, {100, 40}},
      {true, true, {300, 40}, {100, 90}, {0, 0}, {300, 40}},
      // Neither axis: nothing changes.
      {false, false, {300, 40}, {100, 90}, {0, 0}, {100, 90}},
  };
  // A new panel and child are made for each case, so no size carries over from the case before.
  // The child exists before Fit runs, which reads its size.
  for (const Case& c : cases) {
    engine::RectTransform& own = RectObject("Panel");
    own.SetSizeDelta(c.own);
    RectObject("Child", &own).SetSizeDelta(c.child);
    auto& fit = own.gameObject().AddComponent<game::ChildFitSize>();
    fit.fitWidth = c.fitWidth;
    fit.fitHeight = c.fitHeight;
    fit.min = c.min;
    fit.Fit();
    EXPECT_FLOAT_EQ(own.sizeDelta().x, c.expected.x) << c.child.x << " " << c.own.y;
    EXPECT_FLOAT_EQ(own.sizeDelta().y, c.expected.y) << c.child.x << " " << c.own.y;
  }
}

TEST_F(WidgetsTest, ChildFitSizeWithoutAChildLeavesThePanelAlone) {
  engine::RectTransform& own = RectObject("Panel");
  own.SetSizeDelta({100, 90});
  auto& fit = own.gameObject().AddComponent<game::ChildFitSize>();
  fit.fitWidth = true;
  // Fit is not called here: the frames let the component run by itself, and having no child must
  // leave the width at 100.
  Step(2);
  EXPECT_FLOAT_EQ(own.sizeDelta().x, 100.0F);
}

// Adds a helper that returns the gradient's mesh for a given size, pivot and pair of colours. The
// mesh is built on demand, without rendering a frame.
class GradientPanelTest : public WidgetsTest {
 protected:
  engine::UiMesh Build(Vector2 size, Vector2 pivot, engine::Color main, engine::Color top) {
    engine::RectTransform& rect = RectObject("Gradient");
    rect.SetSizeDelta(size);
    rect.SetPivot(pivot);
    auto& panel = rect.gameObject().AddComponent<game::GradientPanel>();
    panel.color() = main;
    panel.secondaryColor = top;
    return panel.BuildMesh();
  }
};

TEST_F(GradientPanelTest, QuadFromMainColourAtTheBottomToSecondaryAtTheTop) {
  const engine::Color main{1.0F, 0.5F, 0.0F, 1.0F};
  const engine::UiMesh mesh = Build({200, 100}, {0.5F, 0.5F}, main, engine::Color::Black());
  ASSERT_EQ(mesh.vertexCount(), 4);
  // Corners run bottom left, top left, top right, bottom right. With a centred pivot the 200 by
  // 100 quad reaches 100 to each side and 50 up and down.
  const std::vector<engine::Vector3> positions = {
      {-100, -50, 0}, {-100, 50, 0}, {100, 50, 0}, {100, -50, 0}};
  for (int i = 0; i < 4; ++i) {
    const engine::UiVertex& v = mesh.vertices()[static_cast<std::size_t>(i)];
    EXPECT_FLOAT_EQ(v.position.x, positions[static_cast<std::size_t>(i)].x) << i;
    EXPECT_FLOAT_EQ(v.position.y, positions[static_cast<std::size_t>(i)].y) << i;
    EXPECT_FLOAT_EQ(v.position.z, 0.0F);
  }
  // 8 bits a channel: 0.5 becomes 128/255.
  EXPECT_FLOAT_EQ(mesh.vertices()[0].color.g, 128.0F / 255.0F);
  EXPECT_EQ(mesh.vertices()[0].color, mesh.vertices()[3].color);
  EXPECT_EQ(mesh.vertices()[1].color, engine::Color::Black());
  EXPECT_EQ(mesh.vertices()[2].color, engine::Color::Black());
  // Two triangles share the diagonal between corners 0 and 2.
  EXPECT_EQ(mesh.indices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
}

// Each side lies at the size times the pivot fraction, measured both ways from the pivot. For
// height 100 and pivot y 1 that is -100 to 100, and for pivot x 0 the left edge is at 0. This
// differs from the rect's own extent, which would end at the pivot.
TEST_F(GradientPanelTest, OffCentrePivotSpansPivotFractionsAroundIt) {
  const engine::UiMesh mesh =
      Build({200, 100}, {0.0F, 1.0F}, engine::Color::White(), engine::Color::White());
  EXPECT_FLOAT_EQ(mesh.vertices()[0].position.x, 0.0F);
  EXPECT_FLOAT_EQ(mesh.vertices()[0].position.y, -100.0F);
  EXPECT_FLOAT_EQ(mesh.vertices()[2].position.y, 100.0F);
  // Both colours equal: a flat rectangle.
  for (const engine::UiVertex& v : mesh.vertices())
    EXPECT_EQ(v.color, engine::Color::White());
}

}  // namespace
