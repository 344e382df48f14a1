/*
 * Tests how a menu moves between panels: the current one fades out, the next one appears, and a
 * shared header fades in or out according to the new panel's keepHeader flag. The fixture builds
 * three panels and a header under one root, and the tests drive them through TogglePanel, GoBack,
 * Enable and Disable. Simulated seconds are stepped to land before, between and after the fades,
 * so the waits in the tests depend on the fade lengths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefab.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/MainPanel.h"
#include "game/ui/MenuAnimations.h"
#include "game/ui/TopPanel.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::AnimatedPanel;
using game::MainPanel;
using game::MenuAnimations;
using game::TopPanel;

// Home (keeps the header), Options (keeps it), Garage (hides it), and the header.
class MenuAnimationsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The menu is built inside a prefab so that its panels and header are already linked when its
    // components start; the first panel's selection depends on them.
    EngineTest::SetUp();
    engine::Instantiate(engine::Prefab{
        "Menu", [this](engine::Transform*) -> engine::GameObject& {
          engine::GameObject& root = engine::GameObject::Create("Menu");
          for (const bool keep : {true, true, false}) {
            engine::GameObject& go = engine::GameObject::Create("Panel", &root.transform());
            auto& panel = go.AddComponent<MainPanel>();
            panel.group = go.AddComponent<engine::CanvasGroup>();
            panel.keepHeader = keep;
            panels.push_back(&panel);
          }
          engine::GameObject& top = engine::GameObject::Create("Header", &root.transform());
          header = &top.AddComponent<TopPanel>();
          header->group = top.AddComponent<engine::CanvasGroup>();
          animations = &root.AddComponent<MenuAnimations>();
          for (MainPanel* p : panels)
            animations->panels.emplace_back(p);
          animations->header = header;
          return root;
        }});
  }

  // Reads the active flag and not the opacity, so a panel halfway through its fade still counts as
  // shown.
  static bool Shown(const AnimatedPanel& panel) { return panel.gameObject().activeSelf(); }

  std::vector<MainPanel*> panels;
  TopPanel* header = nullptr;
  MenuAnimations* animations = nullptr;
};

TEST_F(MenuAnimationsTest, ShownWithTheFirstPanelOnly) {
  EXPECT_TRUE(Shown(*panels[0]));
  EXPECT_FALSE(Shown(*panels[1]));
  EXPECT_FALSE(Shown(*panels[2]));
  EXPECT_EQ(animations->currentPanel.Get(), panels[0]);
  EXPECT_FALSE(animations->previousPanel);
}

TEST_F(MenuAnimationsTest, GoBackBeforeAnyToggleDoesNothing) {
  animations->GoBack();
  // A full second is long enough for a wrongly started fade to show up in the checks below.
  StepSeconds(1.0);
  EXPECT_TRUE(Shown(*panels[0]));
  EXPECT_FLOAT_EQ(panels[0]->group->alpha(), 1.0F);
  EXPECT_EQ(animations->currentPanel.Get(), panels[0]);
}

TEST_F(MenuAnimationsTest, NextPanelAppearsOnlyOnceTheCurrentOneHasFaded) {
  animations->TogglePanel(1);
  // After 0.1 s the old panel is still fading, after 0.3 s the swap is done, and after 0.6 s the
  // new panel is opaque.
  StepSeconds(0.1);
  EXPECT_TRUE(Shown(*panels[0]));
  EXPECT_FALSE(Shown(*panels[1]));
  EXPECT_LT(panels[0]->group->alpha(), 1.0F);
  StepSeconds(0.2);
  EXPECT_FALSE(Shown(*panels[0]));
  EXPECT_TRUE(Shown(*panels[1]));
  EXPECT_EQ(animations->currentPanel.Get(), panels[1]);
  EXPECT_EQ(animations->previousPanel.Get(), panels[0]);
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(panels[1]->group->alpha(), 1.0F);
  EXPECT_TRUE(Shown(*header));
}

TEST_F(MenuAnimationsTest, HeaderFollowsKeepHeaderThroughItsOwnDisable) {
  animations->TogglePanel(2);
  StepSeconds(0.3);
  ASSERT_EQ(animations->currentPanel.Get(), panels[2]);
  // The header fades over half a second, then hides.
  EXPECT_TRUE(Shown(*header));
  EXPECT_LT(header->group->alpha(), 1.0F);
  StepSeconds(0.55);
  EXPECT_FALSE(Shown(*header));
  EXPECT_FLOAT_EQ(header->group->alpha(), 0.0F);

  // Panel 0 keeps the header, so going back has to reactivate the hidden header before it can fade
  // in.
  animations->GoBack();
  StepSeconds(0.3);
  EXPECT_EQ(animations->currentPanel.Get(), panels[0]);
  EXPECT_TRUE(Shown(*header));
  StepSeconds(0.55);
  EXPECT_FLOAT_EQ(header->group->alpha(), 1.0F);
}

TEST_F(MenuAnimationsTest, SecondBackReturnsToTheSamePanel) {
  animations->TogglePanel(1);
  StepSeconds(0.3);
  animations->GoBack();
  StepSeconds(0.3);
  EXPECT_EQ(animations->currentPanel.Get(), panels[0]);
  // The first return does not make panel 1 the new target for going back, so the second call stays
  // on panel 0 instead of flipping between the two.
  animations->GoBack();
  StepSeconds(0.3);
  EXPECT_EQ(animations->currentPanel.Get(), panels[0]);
  EXPECT_TRUE(Shown(*panels[0]));
  EXPECT_FALSE(Shown(*panels[1]));
}

TEST_F(MenuAnimationsTest, TogglingToTheCurrentPanelLeavesItShown) {
  animations->TogglePanel(0);
  // Long enough for a fade out and a fade in, so a panel that hid itself would be caught.
  StepSeconds(0.6);
  EXPECT_TRUE(Shown(*panels[0]));
  EXPECT_FLOAT_EQ(panels[0]->group->alpha(), 1.0F);
}

TEST_F(MenuAnimationsTest, IndexOutsideThePanelsIsRefused) {
  animations->TogglePanel(7);
  // Valid indexes are 0 to 2. Both calls must leave the selection alone, though only the message
  // for 7 is checked.
  animations->TogglePanel(-1);
  StepSeconds(0.5);
  EXPECT_EQ(animations->currentPanel.Get(), panels[0]);
  EXPECT_TRUE(log().Contains("no panel 7"));
}

TEST_F(MenuAnimationsTest, TopPanelRunsItsActionOnceWhenTheFadeEnds) {
  int runs = 0;
  header->Disable([&runs] { ++runs; });
  // The fade lasts half a second: at 0.45 s the action is still pending, at 0.55 s it has run, and
  // the extra second shows that it does not repeat.
  StepSeconds(0.45);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(Shown(*header));
  StepSeconds(0.1);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(Shown(*header));
  StepSeconds(1.0);
  EXPECT_EQ(runs, 1);
}

TEST_F(MenuAnimationsTest, TopPanelFadesInFromItsCurrentOpacity) {
  header->group->alpha() = 0.5F;
  header->Enable();
  Step();
  // One frame in, the opacity is already above 0.5, so the fade did not restart from zero.
  EXPECT_GT(header->group->alpha(), 0.5F);
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(header->group->alpha(), 1.0F);
}

}  // namespace
