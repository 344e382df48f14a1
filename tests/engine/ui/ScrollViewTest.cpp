#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vector2;

// A 300 x 400 list in the middle of the screen over rows 300 x `height` tall, hung from its
// top: anchored y 0 shows the first rows, height - 400 the last.
class ScrollViewTest : public ui_testing::UiTest {
 protected:
  explicit ScrollViewTest(float height = 1000.0F) {
    engine::RectTransform& list = Rect("list", {0, 0}, {300, 400});
    list.gameObject().AddComponent<engine::Image>();
    list.gameObject().AddComponent<engine::RectMask>();
    scroll = &list.gameObject().AddComponent<engine::ScrollView>();
    scroll->horizontal() = false;
    rows = &Rect("rows", {0, 0}, {300, height}, &list);
    rows->SetAnchors({0.5F, 1.0F}, {0.5F, 1.0F});
    rows->SetPivot({0.5F, 1.0F});
    rows->SetAnchoredPosition({0, 0});
    scroll->content() = rows;
    MoveMouse(At(0, 0));
  }

  // Presses at the list's centre and drags up by `dy` in `frames` even steps (down when < 0).
  void Drag(float dy, int frames = 4, float x = 0.0F) {
    MoveMouse(At(0, 0));
    Press();
    for (int i = 1; i <= frames; ++i)
      MoveMouse(At(x * static_cast<float>(i) / static_cast<float>(frames),
                   dy * static_cast<float>(i) / static_cast<float>(frames)));
  }
  float Y() const { return rows->anchoredPosition().y; }

  engine::ScrollView* scroll = nullptr;
  engine::RectTransform* rows = nullptr;
};

TEST_F(ScrollViewTest, DragMovesTheContentWithThePointerOnTheScrolledAxisOnly) {
  Drag(150.0F, 3, 40.0F);
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_FLOAT_EQ(Y(), 150.0F);  // from the press, the drag threshold included
  EXPECT_FLOAT_EQ(rows->anchoredPosition().x, 0.0F);
  MoveMouse(At(0, 100));
  EXPECT_FLOAT_EQ(Y(), 100.0F);
  Release();
  EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, WithElasticOffTheContentStopsHardAtBothEnds) {
  scroll->elastic() = false;
  scroll->inertia() = false;
  Drag(-200.0F);  // pulling the top down
  EXPECT_FLOAT_EQ(Y(), 0.0F);
  Release();
  Drag(900.0F);  // past the last row
  EXPECT_FLOAT_EQ(Y(), 600.0F);
  Release();

  // A fling into the end stops there.
  scroll->inertia() = true;
  scroll->SetNormalizedPosition({0, 0.25F});
  EXPECT_FLOAT_EQ(Y(), 450.0F);
  Drag(200.0F, 2);
  Release();
  Step(120);
  EXPECT_FLOAT_EQ(Y(), 600.0F);
  EXPECT_EQ(scroll->velocity(), Vector2::Zero());
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.0F);
}

TEST_F(ScrollViewTest, ElasticContentStretchesPastAnEndAndSpringsBack) {
  Drag(-200.0F);
  EXPECT_LT(Y(), -20.0F);   // shows some of the pull
  EXPECT_GT(Y(), -100.0F);  // but less the further it goes
  const float stretched = Y();
  MoveMouse(At(0, -400));
  EXPECT_LT(Y(), stretched);
  EXPECT_GT(Y() - stretched, -100.0F);
  Release();
  Step(60);
  EXPECT_NEAR(Y(), 0.0F, 1e-3F);
  EXPECT_EQ(scroll->velocity(), Vector2::Zero());
}

class LongScrollViewTest : public ScrollViewTest {
 protected:
  LongScrollViewTest() : ScrollViewTest(20000.0F) {}
};

TEST_F(LongScrollViewTest, AFlingGlidesOnSlowingDownAndStops) {
  Drag(150.0F, 5);  // 30 pixels a frame
  Release();
  const float released = Y();
  float speed = scroll->velocity().y;
  EXPECT_GT(speed, 500.0F);
  float last = Y();
  for (int frame = 0; frame < 30; ++frame) {
    Step();
    EXPECT_GT(Y(), last);
    EXPECT_LT(scroll->velocity().y, speed);
    speed = scroll->velocity().y;
    last = Y();
  }
  Step(600);
  EXPECT_EQ(scroll->velocity(), Vector2::Zero());
  const float rest = Y();
  EXPECT_GT(rest - released, 300.0F);
  Step(10);
  EXPECT_FLOAT_EQ(Y(), rest);

  // Without inertia it stays where it is let go.
  scroll->inertia() = false;
  Drag(150.0F, 5);
  Release();
  const float let = Y();
  Step(30);
  EXPECT_FLOAT_EQ(Y(), let);
}

TEST_F(ScrollViewTest, TheWheelScrollsTheListUnderTheMouseWithinItsEnds) {
  input.Scroll({0, -2});  // two steps down: on towards the last rows
  Step();
  EXPECT_FLOAT_EQ(Y(), 80.0F);
  input.Scroll({0, 5});
  Step();
  EXPECT_FLOAT_EQ(Y(), 0.0F);  // no overshoot past the top, even elastic
  input.Scroll({1, 0});        // a sideways wheel scrolls a vertical list too, right as down
  Step();
  EXPECT_FLOAT_EQ(Y(), 40.0F);
  input.Scroll({0, -100});
  Step();
  EXPECT_FLOAT_EQ(Y(), 600.0F);

  MoveMouse(At(400, 0));  // off the list
  input.Scroll({0, 3});
  Step();
  EXPECT_FLOAT_EQ(Y(), 600.0F);
}

}  // namespace
