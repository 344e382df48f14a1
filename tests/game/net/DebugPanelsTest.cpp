/*
 * Draws three panels frame by frame and compares the recorded lines with what should appear when a
 * button alters the set of panels during drawing and another panel throws. Presses are requested
 * by label and take effect in a later Step, so each request is followed by a frame before its
 * result is checked.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/DebugGui.h"
#include "engine/core/DebugPanels.h"
#include "tests/support/EngineFixture.h"

namespace game::testing {
namespace {

using Lines = std::vector<std::string>;

class DebugPanelsTest : public testing_support::EngineTest {};

TEST_F(DebugPanelsTest, AButtonMayChangeThePanelsWhileTheyAreDrawn) {
  auto& panels = engine().Module<engine::DebugPanels>();
  // Captured by reference, since the id is known only when the second panel is added, after the
  // callback that removes it has been built.
  engine::DebugPanels::Id second = 0;
  panels.Add("First", [&](engine::DebugGui& gui) {
    if (gui.Button("Swap")) {
      panels.Remove(second);
      panels.Add("Third", [](engine::DebugGui& g) { g.Text("third"); });
    }
  });
  second = panels.Add("Second", [](engine::DebugGui& gui) { gui.Text("second"); });
  panels.Add("Broken", [](engine::DebugGui& gui) {
    gui.Text("half");
    throw std::runtime_error("panel failed");
  });
  Step();
  // The panel that throws keeps the line it had drawn, and its exception ends in the log instead
  // of leaving Step.
  EXPECT_EQ(panels.lastRecorded(),
            (Lines{"First", "[Swap]", "Second", "second", "Broken", "half"}));
  EXPECT_TRUE(log().Contains("panel failed"));

  panels.PressWhenShown("Swap");
  panels.PressWhenShown("Nowhere");
  Step();
  // The removed panel is not drawn after the press; the new one waits for the next frame.
  EXPECT_EQ(panels.lastRecorded(), (Lines{"First", "[Swap]", "Broken", "half"}));
  EXPECT_EQ(panels.pendingPresses(), (Lines{"Nowhere"})) << "a press waits for its button";
  Step();
  EXPECT_EQ(panels.lastRecorded(), (Lines{"First", "[Swap]", "Broken", "half", "Third", "third"}));
  EXPECT_TRUE(log().Contains("Debug button pressed: Swap"));
}

}  // namespace
}  // namespace game::testing
