/*
 * Puts UI controls on a canvas and works them with simulated mouse, wheel and keyboard input,
 * checking their state, their visuals and the events they report. Rect places an object by its
 * offset from the canvas centre, and At turns such an offset into the screen point that the mouse
 * helpers take. Input takes effect when frames are stepped, so checks come after ClickAt or Step.
 * Most tests wire the control's parts by hand, then compare the recorded events in order, which
 * also proves that no extra ones fired.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Objects.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vector2;

class ControlsTest : public ui_testing::UiTest {
 protected:
  // MoveMouse comes first so that the control under the pointer is the one that gets the press;
  // the step then lets the click be handled.
  void ClickAt(Vector2 screen) {
    MoveMouse(screen);
    input.ClickMouseButton(0);
    Step();
  }
};

// A game button that adds its own behaviour to the creation step, showing and hovering.
class HoverButton : public engine::Button {
 public:
  explicit HoverButton(std::vector<std::string>& calls) : calls_(calls) {}
  void OnPointerEnter(const engine::PointerEventData& e) override {
    // The base class runs first because it sets the highlight; recording before it would log
    // "enter dark".
    Button::OnPointerEnter(e);
    calls_.push_back(isHighlighted() ? "enter lit" : "enter dark");
  }
  void OnPointerExit(const engine::PointerEventData& e) override {
    Button::OnPointerExit(e);
    calls_.push_back("exit");
  }

 protected:
  void OnCreate() override { calls_.push_back("create"); }
  void OnEnable() override {
    Button::OnEnable();
    calls_.push_back("shown");
  }

 private:
  // Belongs to the test; the button holds just a reference, so the list must outlive any hook that
  // writes to it.
  std::vector<std::string>& calls_;
};

TEST_F(ControlsTest, ButtonSubclassesExtendCreationShowingAndHovering) {
  std::vector<std::string> calls;
  engine::RectTransform& rt = Rect("garage", {0, 0}, {200, 80});
  rt.gameObject().AddComponent<engine::Image>();
  auto& button = rt.gameObject().AddComponent<HoverButton>(calls);
  int clicks = 0;
  button.onClick().AddUnownedListener([&clicks] { ++clicks; });
  MoveMouse(At(0, 0));
  MoveMouse(At(500, 0));
  rt.gameObject().SetActive(false);
  rt.gameObject().SetActive(true);
  ClickAt(At(0, 0));
  // Creation is recorded once, while "shown" comes twice: from adding the component and from
  // switching the object back on. The last "enter lit" is the pointer move inside ClickAt.
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "shown", "enter lit", "exit", "shown",
                                             "enter lit"}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndShowsItsCheckOnlyWhenOn) {
  engine::RectTransform& box = Rect("sound", {0, 0}, {60, 60});
  box.gameObject().AddComponent<engine::Image>();
  engine::RectTransform& check = Rect("check", {0, 0}, {40, 40}, &box);
  auto& mark = check.gameObject().AddComponent<engine::Image>();
  auto& toggle = box.gameObject().AddComponent<engine::Toggle>();
  toggle.graphic() = engine::Ref<engine::Graphic>(mark);
  std::vector<bool> changes;
  toggle.onValueChanged().AddUnownedListener([&changes](bool on) { changes.push_back(on); });

  // The toggle starts on, so the first click turns it off. The mark covers the middle of the box,
  // so the click lands on the child and still reaches the toggle above it.
  ClickAt(At(0, 0));
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(mark.IsEnabled());
  ClickAt(At(5, 5));
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(mark.IsEnabled());
  // The second argument suppresses the event, which is why the list below holds just the two
  // clicks.
  toggle.SetIsOn(false, false);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
  toggle.interactable() = false;
  ClickAt(At(0, 0));
  EXPECT_FALSE(toggle.isOn());
}

TEST_F(ControlsTest, InputFieldTakesTypedTextWhileFocusedAndReportsTheEndOfAnEdit) {
  engine::RectTransform& box = Rect("name", {0, 0}, {300, 60});
  box.gameObject().AddComponent<engine::Image>();
  auto& field = box.gameObject().AddComponent<engine::InputField>();
  engine::RectTransform& label = Rect("label", {0, 0}, {300, 60}, &box);
  auto& text = label.gameObject().AddComponent<engine::Text>();
  // The label covers the whole box, so as a raycast target it would stand between the pointer and
  // the field.
  text.raycastTarget() = false;
  engine::RectTransform& hint = Rect("hint", {0, 0}, {300, 60}, &box);
  auto& hintText = hint.gameObject().AddComponent<engine::Text>();
  hintText.raycastTarget() = false;
  field.textComponent() = engine::Ref<engine::Text>(text);
  field.hint() = engine::Ref<engine::Graphic>(hintText);
  field.characterLimit() = 5;
  std::vector<std::string> ended;
  field.onEndEdit().AddUnownedListener([&ended](const std::string& s) { ended.push_back(s); });

  // Typed before the field has focus, this must be dropped and not held back: after the click the
  // text is "Olá" alone.
  input.TypeText("ignored");
  Step();
  EXPECT_EQ(field.text(), "");
  EXPECT_TRUE(hintText.IsEnabled());

  ClickAt(At(0, 0));
  EXPECT_TRUE(field.isFocused());
  input.TypeText("Olá");
  Step();
  EXPECT_EQ(field.text(), "Olá");
  EXPECT_EQ(text.text(), "Olá");
  EXPECT_FALSE(hintText.IsEnabled());
  input.TapKey(engine::KeyCode::kBackspace);  // one character, two bytes
  Step();
  EXPECT_EQ(field.text(), "Ol");
  // "Ol" plus these five characters makes seven, and the limit keeps the first five. "Olção" takes
  // seven bytes in UTF-8, so a limit counted in bytes would cut it short.
  input.TypeText("ção!!");
  Step();
  EXPECT_EQ(field.text(), "Olção");  // cut to five characters
  input.TapKey(engine::KeyCode::kReturn);
  Step();
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Olção"}));

  ClickAt(At(0, 0));
  ClickAt(At(600, 0));  // selecting nothing ends the edit too
  EXPECT_FALSE(field.isFocused());
  // The second edit changed nothing and is still reported.
  EXPECT_EQ(ended.size(), 2U);
}

TEST_F(ControlsTest, DropdownKeepsItsValueInRangeAndPicksFromItsList) {
  engine::RectTransform& box = Rect("language", {0, 0}, {300, 50});
  box.gameObject().AddComponent<engine::Image>();
  engine::RectTransform& label = Rect("caption", {0, 0}, {300, 50}, &box);
  auto& caption = label.gameObject().AddComponent<engine::Text>();
  caption.raycastTarget() = false;
  auto& dropdown = box.gameObject().AddComponent<engine::Dropdown>();
  dropdown.captionText() = engine::Ref<engine::Text>(caption);
  std::vector<int> values;
  dropdown.onValueChanged().AddUnownedListener([&values](int v) { values.push_back(v); });
  // Adding options shows the first one in the caption without raising a change event; the recorded
  // values start with the 2 from SetValue(7).
  dropdown.AddOptions({"English", "Português", "Español"});
  EXPECT_EQ(caption.text(), "English");
  dropdown.SetValue(7);
  EXPECT_EQ(dropdown.value(), 2);
  dropdown.SetValue(-3);
  EXPECT_EQ(dropdown.value(), 0);

  ClickAt(At(0, 0));
  ASSERT_TRUE(dropdown.isExpanded());
  EXPECT_EQ(dropdown.list()->transform().Find("Content")->childCount(), 3);
  // The control is 50 tall, so its lower edge is at -25. The first row spans -25 to -75, which
  // puts the middle of the second at -100.
  ClickAt(At(0, -25 - 50 - 25));  // the second item, right under the first
  EXPECT_EQ(dropdown.value(), 1);
  EXPECT_EQ(caption.text(), "Português");
  EXPECT_FALSE(dropdown.isExpanded());
  EXPECT_EQ(engine::FindGameObject("Dropdown List"), nullptr);

  ClickAt(At(0, 0));
  ASSERT_TRUE(dropdown.isExpanded());
  ClickAt(At(700, 300));  // anywhere else closes it
  EXPECT_FALSE(dropdown.isExpanded());
  // The clamped values 2 and 0, then the picked 1; closing the list by clicking elsewhere adds
  // nothing.
  EXPECT_EQ(values, (std::vector<int>{2, 0, 1}));
}

// A control near the bottom of the screen with more options than the screen is tall: the list
// opens upwards, stays on the canvas, reads in the control's colours and scrolls to its end.
TEST_F(ControlsTest, ALongDropdownListStaysOnScreenReadsLikeTheControlAndScrollsToItsEnd) {
  const engine::Color face{0.1F, 0.15F, 0.3F, 1.0F};
  const engine::Color ink{0.95F, 0.95F, 0.9F, 1.0F};
  // 440 below the centre puts the control's middle at 540 - 440 = 100 on the screen and its top
  // edge at 125, too low for a list to open downwards.
  engine::RectTransform& box = Rect("language", {0, -440}, {300, 50});
  box.gameObject().AddComponent<engine::Image>().color() = face;
  engine::RectTransform& label = Rect("caption", {0, 0}, {300, 50}, &box);
  auto& caption = label.gameObject().AddComponent<engine::Text>();
  caption.color() = ink;
  caption.fontSize() = 30;
  caption.raycastTarget() = false;
  auto& dropdown = box.gameObject().AddComponent<engine::Dropdown>();
  dropdown.captionText() = engine::Ref<engine::Text>(caption);
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i)
    names.push_back("Option " + std::to_string(i));
  dropdown.AddOptions(names);
  dropdown.SetValue(3);

  ClickAt(At(0, -440));
  ASSERT_TRUE(dropdown.isExpanded());
  const auto& list = static_cast<const engine::RectTransform&>(dropdown.list()->transform());
  const std::array<engine::Vector3, 4> corners = list.worldCorners();
  // Corner 0 is the bottom left and corner 2 the top right; half a unit is allowed for rounding.
  EXPECT_GE(corners[0].y, 540.0F - 440.0F + 25.0F - 0.5F) << "opened above the control";
  EXPECT_LE(corners[2].y, 1080.5F) << "the list ends on the screen";
  EXPECT_GE(corners[0].y, -0.5F);

  engine::Transform* rows = dropdown.list()->transform().Find("Content");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->childCount(), 40);
  const auto rowColour = [rows](int i) {
    return rows->GetChild(i).gameObject().GetComponent<engine::Image>()->color();
  };
  const auto rowText = [rows](int i) {
    return rows->GetChild(i).Find("Item Label")->gameObject().GetComponent<engine::Text>();
  };
  EXPECT_EQ(rowColour(0), face);
  EXPECT_NE(rowColour(3), face) << "the chosen option is marked";
  EXPECT_EQ(rowText(39)->color(), ink) << "the caption's colour, readable on the face";
  EXPECT_EQ(rowText(39)->fontSize(), 30);

  // The wheel over the list brings the last option into view; a click there picks it.
  MoveMouse(At(0, (corners[0].y + corners[2].y) * 0.5F - 540.0F));
  // One notch per frame, with more notches than there are rows; those left over at the end must
  // not push the last row out of view.
  for (int i = 0; i < 60; ++i) {
    input.Scroll({0.0F, -1.0F});
    Step();
  }
  const auto& last = static_cast<const engine::RectTransform&>(rows->GetChild(39));
  const std::array<engine::Vector3, 4> lastCorners = last.worldCorners();
  EXPECT_GE(lastCorners[0].y, corners[0].y - 0.5F) << "scrolled fully into the list";
  ClickAt({960.0F, (lastCorners[0].y + lastCorners[2].y) * 0.5F});
  EXPECT_EQ(dropdown.value(), 39);
  EXPECT_FALSE(dropdown.isExpanded());
}

TEST_F(ControlsTest, GridLaysOutActiveChildrenInRows) {
  engine::RectTransform& area = Rect("cars", {0, 0}, {340, 400});
  auto& grid = area.gameObject().AddComponent<engine::GridLayoutGroup>();
  grid.cellSize() = {100, 50};
  grid.spacing() = {10, 10};
  // Left and top are 5, right and bottom 0, as the expected corner and size below show.
  grid.padding() = {5, 0, 5, 0};
  std::vector<engine::RectTransform*> cells;
  for (int i = 0; i < 6; ++i)
    cells.push_back(&Rect("car" + std::to_string(i), {0, 0}, {1, 1}, &area));
  cells[2]->gameObject().SetActive(false);
  grid.LayoutNow();
  // Three cells and two gaps take 320 of the 335 left after padding; a fourth would need 430. The
  // five active children thus fill two rows, and the preferred size is 5 + 320 by 5 + 110.
  EXPECT_EQ(grid.columns(), 3);
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.preferredSize(), (Vector2{325, 115}));
  // The fourth active child (car4) starts the second row.
  const auto corners = cells[4]->worldCorners();
  EXPECT_EQ((Vector2{corners[1].x, corners[1].y}), At(-170 + 5, 200 - 5 - 60));
  EXPECT_EQ(cells[4]->rect().size(), (Vector2{100, 50}));

  grid.constraint() = engine::GridConstraint::kFixedColumnCount;
  grid.constraintCount() = 2;
  grid.childAlignment() = engine::TextAnchor::kUpperCenter;
  Step();  // laid out again after LateUpdate
  // Five active children in two columns need three rows, the last one half full.
  EXPECT_EQ(grid.rows(), 3);
  // Padding and two columns take 5 + 210 = 215 of the 340, and centring puts half of the spare 125
  // on the left. The second column starts one cell and one gap, 110, further on.
  const float left = -170.0F + 5.0F + (340.0F - 215.0F) * 0.5F;
  EXPECT_EQ(cells[1]->worldCorners()[1].x, At(left + 110, 0).x);
}

}  // namespace
