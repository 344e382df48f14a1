/*
 * Plays mouse and touch input over small rectangles and checks which objects hear of it, and in
 * what order. Elements are laid out around the screen centre, a pointer moves and presses, and the
 * recorded names and events are compared. Seen() hands over what was gathered since the last call,
 * so a bare call to it drops the events up to then. The button tests read state and count clicks
 * instead.
 */
#include <gtest/gtest.h>

#include "engine/core/Objects.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using ui_testing::Events;

class EventSystemTest : public ui_testing::UiTest {};

TEST_F(EventSystemTest, TopMostRaycastTargetTakesThePointer) {
  Target("back", {0, 0}, {400, 400});
  // Spans x -50 to 150, so the pointer at x 50 is over both rectangles and the later sibling alone
  // may hear of it.
  engine::RectTransform& front = Target("front", {50, 0}, {200, 200});
  MoveMouse(At(50, 0));
  Press();
  Release();
  EXPECT_EQ(Seen(), (Events{"front enter", "front down", "front up", "front click"}));

  // Not a raycast target: the pointer goes through to what is behind.
  front.gameObject().GetComponent<engine::Image>()->raycastTarget() = false;
  // Still inside the front rectangle, so its exit can only come from the changed flag, not from
  // the pointer leaving it.
  MoveMouse(At(60, 0));
  Press();
  EXPECT_EQ(Seen(), (Events{"front exit", "back enter", "back down"}));
}

TEST_F(EventSystemTest, LaterSiblingsAndHigherSortOrdersAreOnTop) {
  engine::RectTransform& first = Target("first", {0, 0}, {100, 100});
  Target("second", {0, 0}, {100, 100});
  engine::GameObject& low = engine::GameObject::CreateWith<engine::RectTransform>("low canvas");
  // Below the fixture's canvas, so its element comes last among the hits until that canvas drops
  // to -2.
  low.AddComponent<engine::Canvas>().sortOrder() = -1;
  Target("under", {0, 0}, {100, 100}, &low.transform());

  engine::EventSystem& events = engine().Module<engine::EventSystem>();
  EXPECT_EQ(events.RaycastTop(At(0, 0))->name, "second");
  first.SetAsLastSibling();
  EXPECT_EQ(events.RaycastTop(At(0, 0))->name, "first");
  const auto hits = events.RaycastAll(At(0, 0));
  ASSERT_EQ(hits.size(), 3U);
  EXPECT_EQ(hits[2]->gameObject().name, "under");
  canvas->sortOrder() = -2;
  EXPECT_EQ(events.RaycastTop(At(0, 0))->name, "under");
}

TEST_F(EventSystemTest, CanvasGroupThatDoesNotBlockRaycastsLetsThePointerThrough) {
  Target("map", {0, 0}, {600, 600});
  engine::RectTransform& overlay = Rect("overlay", {0, 0}, {600, 600});
  // The group sits on the parent and hint has none of its own: the setting has to reach down to
  // children.
  auto& group = overlay.gameObject().AddComponent<engine::CanvasGroup>();
  Target("hint", {0, 0}, {100, 100}, &overlay);
  group.blocksRaycasts() = false;
  MoveMouse(At(10, 10));
  Press();
  EXPECT_EQ(Seen(), (Events{"map enter", "map down"}));
  Release();
  Seen();
  group.blocksRaycasts() = true;
  MoveMouse(At(12, 12));
  EXPECT_EQ(Seen(), (Events{"map exit", "hint enter"}));
}

TEST_F(EventSystemTest, EnterExitFollowThePointerAcrossElementsAndParents) {
  // Covers x -400 to 400 and y -100 to 100, with both children inside. Going from one child to the
  // other therefore does not leave the panel, and x 0 is over the panel alone.
  engine::RectTransform& panel = Target("panel", {0, 0}, {800, 200});
  Target("left", {-200, 0}, {100, 100}, &panel);
  Target("right", {200, 0}, {100, 100}, &panel);
  MoveMouse(At(-200, 0));
  EXPECT_EQ(Seen(), (Events{"left enter", "panel enter"}));
  MoveMouse(At(200, 0));
  EXPECT_EQ(Seen(), (Events{"left exit", "right enter"}));
  MoveMouse(At(0, 0));
  EXPECT_EQ(Seen(), (Events{"right exit"}));
  MoveMouse(At(0, 300));
  EXPECT_EQ(Seen(), (Events{"panel exit"}));
}

// Drag distances are counted from the pointer's last position, not from the press: the first is
// (30, 4) - (5, 0) = (25, 4), the next 500 - 30 = 470 across. Once a drag has begun, the release
// brings end-drag and no click.
TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndEndsWithoutAClick) {
  Target("slider", {0, 0}, {400, 100});
  MoveMouse(At(0, 0));
  Press();
  EXPECT_EQ(Seen(), (Events{"slider enter", "slider down"}));
  MoveMouse(At(5, 0));  // under the threshold
  EXPECT_EQ(Seen(), Events{});
  MoveMouse(At(30, 4));
  EXPECT_EQ(Seen(), (Events{"slider begin-drag", "slider drag 25,4"}));
  MoveMouse(At(30, 4));   // no movement, no drag event
  MoveMouse(At(500, 4));  // dragged off the element: the drag goes on
  EXPECT_EQ(Seen(), (Events{"slider exit", "slider drag 470,0"}));
  Release();
  EXPECT_EQ(Seen(), (Events{"slider up", "slider end-drag"}));
}

TEST_F(EventSystemTest, ClickNeedsTheReleaseOverThePressedObject) {
  Target("a", {-100, 0}, {100, 100});
  Target("b", {100, 0}, {100, 100});
  // A move this long would otherwise turn the press into a drag, which also ends without a click;
  // the raised threshold leaves the release over b as the sole reason.
  engine().Module<engine::EventSystem>().dragThreshold() = 1000.0F;
  MoveMouse(At(-100, 0));
  Press();
  MoveMouse(At(100, 0));
  Release();
  EXPECT_EQ(Seen(), (Events{"a enter", "a down", "a exit", "b enter", "a up"}));
}

TEST_F(EventSystemTest, TouchesPressEnterAndLeaveOnRelease) {
  Target("pedal", {0, 0}, {200, 200});
  input.SetMousePresent(false);
  input.TouchDown(3, At(10, 10));
  Step();
  EXPECT_TRUE(engine().Module<engine::EventSystem>().IsPointerOverUi(3));
  input.TouchUp(3);
  Step();
  Step();
  EXPECT_EQ(Seen(), (Events{"pedal enter", "pedal down", "pedal up", "pedal click", "pedal exit"}));
  EXPECT_FALSE(engine().Module<engine::EventSystem>().IsPointerOverUi(3));
}

TEST_F(EventSystemTest, AFingerTappedWithinOneFrameClicks) {
  Target("pedal", {0, 0}, {200, 200});
  input.SetMousePresent(false);
  input.TouchDown(3, At(10, 10));
  // Down and up arrive before a frame has run, so reading just the finger's present state would
  // miss the tap.
  input.TouchUp(3);
  Step(3);
  EXPECT_EQ(Seen(), (Events{"pedal enter", "pedal down", "pedal up", "pedal click", "pedal exit"}));
}

TEST_F(EventSystemTest, EventsForDestroyedElementsAreDropped) {
  engine::RectTransform& popup = Target("popup", {0, 0}, {200, 200});
  MoveMouse(At(0, 0));
  Press();
  Seen();
  // The press is still held when its target goes, so the release finds a pressed object that no
  // longer exists.
  engine::Destroy(popup.gameObject());
  Step();  // destroyed at the end of this frame
  Release();
  MoveMouse(At(500, 500));
  EXPECT_EQ(Seen(), Events{});
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(EventSystemTest, NonInteractableButtonIgnoresEnterExitAndClicks) {
  engine::RectTransform& rt = Rect("buy", {0, 0}, {200, 80});
  rt.gameObject().AddComponent<engine::Image>();
  auto& button = rt.gameObject().AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick().AddUnownedListener([&clicks] { ++clicks; });
  button.interactable() = false;
  MoveMouse(At(0, 0));
  EXPECT_FALSE(button.isHighlighted());
  EXPECT_EQ(button.currentState(), engine::SelectionState::kDisabled);
  Press();
  EXPECT_FALSE(button.isPressed());
  EXPECT_FALSE(button.isPointerDown());
  Release();
  EXPECT_EQ(clicks, 0);
  // Leaves while disabled, so enabling the button below must not bring back a stale highlight.
  MoveMouse(At(500, 0));
  EXPECT_EQ(button.currentState(), engine::SelectionState::kDisabled);

  button.interactable() = true;
  EXPECT_EQ(button.currentState(), engine::SelectionState::kNormal);  // the pointer is away
  MoveMouse(At(0, 0));
  EXPECT_TRUE(button.isHighlighted());
  Press();
  EXPECT_TRUE(button.isPressed());
  Release();
  EXPECT_EQ(clicks, 1);

  // A canvas group that is not interactable disables the buttons under it the same way.
  auto& group = canvasObject->AddComponent<engine::CanvasGroup>();
  // The pointer still rests on the button, which was highlighted until now; the flag has to take
  // effect without a frame or a pointer event in between.
  group.interactable() = false;
  EXPECT_FALSE(button.isHighlighted());
  Press();
  Release();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ClickListenersCanBeRemoved) {
  engine::RectTransform& rt = Rect("play", {0, 0}, {200, 80});
  rt.gameObject().AddComponent<engine::Image>();
  auto& button = rt.gameObject().AddComponent<engine::Button>();
  int a = 0;
  int b = 0;
  const engine::ListenerId first = button.onClick().AddUnownedListener([&a] { ++a; });
  button.onClick().AddUnownedListener([&b] { ++b; });
  MoveMouse(At(0, 0));
  Press();
  Release();
  // Of the three clicks, a hears the first and b the first two, hence 1 and 2.
  button.onClick().RemoveListener(first);
  Press();
  Release();
  button.onClick().RemoveAllListeners();
  Press();
  Release();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

// Throws from its click, something other than a std::exception.
class Breaker : public engine::Component, public engine::PointerClickHandler {
 public:
  void OnPointerClick(const engine::PointerEventData&) override { throw 42; }
};

TEST_F(EventSystemTest, AHandlerThatThrowsAnythingIsLoggedAndTheRestStillRun) {
  engine::RectTransform& rt = Rect("shop", {0, 0}, {200, 200});
  rt.gameObject().AddComponent<engine::Image>();
  // Added ahead of the recorder, so that the recorded click shows a throw does not stop the other
  // handlers, and the exit that later frames still work.
  rt.gameObject().AddComponent<Breaker>();
  rt.gameObject().AddComponent<ui_testing::Recorder>(events);
  MoveMouse(At(0, 0));
  Press();
  Release();
  MoveMouse(At(500, 500));
  EXPECT_EQ(Seen(), (Events{"shop enter", "shop down", "shop up", "shop click", "shop exit"}));
  EXPECT_TRUE(log().Contains("Unknown exception (shop)"));
}

}  // namespace
