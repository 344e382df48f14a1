/*
 * Checks where UI rectangles end up on the screen, how screen points map back into them, and what
 * alpha an image gets from the groups above it. The tests build rectangles under the fixture's
 * canvas, change anchors, pivots, offsets or transforms, and compare the results with numbers
 * worked out by hand. Layout is read straight after the setters, so a changed parent must show in
 * its children without a frame in between. Tests that resize the screen call Step before they read
 * anything, so that the canvas has its new scale.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/math/Quaternion.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vector2;

class RectTransformTest : public ui_testing::UiTest {};

// Compares both axes to a thousandth of a pixel; the label tells apart several checks in one test.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3F) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3F) << what;
}

TEST_F(RectTransformTest, CanvasCoversTheScreenInReferencePixels) {
  engine::Platform::screen().width = 1280;
  engine::Platform::screen().height = 720;
  Step();
  // Both ratios agree here, 1280 / 1920 and 720 / 1080, so the result does not depend on the match
  // value.
  EXPECT_NEAR(canvas->scaleFactor(), 2.0F / 3.0F, 1e-6F);
  const auto corners = canvas->rectTransform()->worldCorners();
  ExpectNear({corners[0].x, corners[0].y}, {0, 0}, "bottom left");
  ExpectNear({corners[2].x, corners[2].y}, {1280, 720}, "top right");
  // The rect stays in unscaled units: 1280 / (2/3) = 1920 and 720 / (2/3) = 1080.
  ExpectNear(canvas->rectTransform()->rect().size(), {1920, 1080}, "reference size");

  struct Case {
    Vector2 screen;
    float match;
    float scale;
  };
  // At 3840x1080 the width ratio is 2 and the height ratio 1. Match 0 takes the width, 1 takes the
  // height, and 0.5 gives the geometric mean, sqrt(2 * 1) = 1.414, not the average 1.5. A screen
  // of no size falls back to scale 1.
  const Case cases[] = {{{1920, 1080}, 0.0F, 1.0F},
                        {{3840, 1080}, 0.0F, 2.0F},
                        {{3840, 1080}, 1.0F, 1.0F},
                        {{3840, 1080}, 0.5F, 1.41421356F},
                        {{0, 0}, 0.0F, 1.0F}};
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::Canvas::ScaleFor(c.screen, {1920, 1080}, c.match), c.scale, 1e-5F)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
}

TEST_F(RectTransformTest, StretchedAnchorsFollowTheParentAndOffsetsInsetThem) {
  engine::RectTransform& panel = Rect("panel", {0, 0}, {400, 200});
  engine::RectTransform& bar = Rect("bar", {0, 0}, {0, 0}, &panel);
  bar.SetAnchors({0, 1}, {1, 1});  // along the top edge
  bar.SetPivot({0.5F, 1.0F});
  bar.SetOffsetMin({10, -40});
  bar.SetOffsetMax({-10, 0});
  // Offsets are measured from the anchors, which span the panel's 400 pixel top edge: the width is
  // 400 - 10 - 10 = 380 and the height 0 - (-40) = 40. The size delta is the max offset minus the
  // min, (-10 - 10, 0 + 40).
  EXPECT_EQ(bar.rect().size(), (Vector2{380, 40}));
  ExpectNear(bar.sizeDelta(), {-20, 40}, "size delta");
  ExpectNear(bar.anchoredPosition(), {0, 0}, "anchored position");
  auto corners = bar.worldCorners();
  ExpectNear({corners[0].x, corners[0].y}, At(-190, 60), "bottom left");
  ExpectNear({corners[2].x, corners[2].y}, At(190, 100), "top right");

  panel.SetSizeDelta({600, 300});
  // The insets stay fixed while the anchors move apart, so the width grows by the panel's 200 and
  // the height stays at 40.
  EXPECT_EQ(bar.rect().size(), (Vector2{580, 40}));
  corners = bar.worldCorners();
  ExpectNear({corners[2].x, corners[2].y}, At(290, 150), "top right after the resize");
  // The transform's own position agrees with the layout.
  ExpectNear({bar.position().x, bar.position().y}, At(0, 150), "pivot position");
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
  engine::RectTransform& marker = Rect("marker", {0, 0}, {20, 20});
  marker.SetAnchors({0, 0}, {0, 0});  // bottom-left of the canvas
  marker.SetPosition({100, 200, 0});
  // The anchor is the screen's corner (0, 0) and the canvas scale is 1, so position and anchored
  // position are equal.
  ExpectNear(marker.anchoredPosition(), {100, 200}, "anchored position");
  engine::RectTransform& other = Rect("other", {300, 0}, {50, 50});
  marker.SetParent(&other, true);
  ExpectNear({marker.position().x, marker.position().y}, {100, 200}, "kept its place");
  // The anchors are kept and now mean the bottom-left corner of the 50 pixel square, 25 left of
  // and below its centre. The same place is therefore measured from (1235, 515), which gives
  // (-1135, -315).
  ExpectNear(marker.anchoredPosition(), Vector2{100, 200} - At(300 - 25, -25), "in the new parent");
}

TEST_F(RectTransformTest, ScreenPointToLocalHonoursPivotScaleAndRotation) {
  engine::Platform::screen().width = 1280;
  engine::Platform::screen().height = 720;
  Step();  // canvas scale 2/3, centre at (640, 360)
  engine::RectTransform& card = Rect("card", {100, 50}, {300, 150});
  card.SetPivot({0, 0});
  // Changing the pivot keeps the anchored position, so the card's bottom-left corner now sits at
  // canvas offset (100, 50), scaled by 2/3.
  const Vector2 pivotOnScreen{640.0F + 100.0F * 2 / 3, 360.0F + 50.0F * 2 / 3};

  std::optional<Vector2> local = card.ScreenPointToLocal(pivotOnScreen + Vector2{40, 20});
  ASSERT_TRUE(local.has_value());
  ExpectNear(*local, {60, 30}, "scaled canvas");
  EXPECT_TRUE(card.ContainsScreenPoint(pivotOnScreen + Vector2{1, 1}));
  EXPECT_FALSE(card.ContainsScreenPoint(pivotOnScreen - Vector2{1, 1}));  // pivot is a corner

  card.SetLocalScale({2, 2, 1});
  // Screen offset over canvas scale over card scale: 40 / (2/3) / 2 = 30.
  ExpectNear(*card.ScreenPointToLocal(pivotOnScreen + Vector2{40, 20}), {30, 15}, "scaled card");

  card.SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
  // After a quarter turn the card's x axis points up the screen and its y axis to the left, so 20
  // pixels up is 20 / (2/3) / 2 = 15 along x.
  ExpectNear(*card.ScreenPointToLocal(pivotOnScreen + Vector2{0, 20}), {15, 0}, "turned card");
  ExpectNear(*card.ScreenPointToLocal(pivotOnScreen + Vector2{-20, 0}), {0, 15}, "turned card");

  card.SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));  // edge-on to the screen
  EXPECT_FALSE(card.ScreenPointToLocal(pivotOnScreen).has_value());

  // A flat card has no depth to invert: a zero z scale (a hover shrink tweens to it) leaves it
  // where it was, on its own and under a flattened parent.
  card.SetLocalRotation(engine::Quaternion::Identity());
  card.SetLocalScale({0.5F, 0.5F, 0.0F});
  ExpectNear(*card.ScreenPointToLocal(pivotOnScreen + Vector2{40, 20}), {120, 60}, "flat card");
  engine::RectTransform& inner = engine::RectTransform::CreateChild("inner", card, {0, 0}, {10, 10});
  // The point is (120, 60) in the card, (-30, -15) from the inner origin, then halved by the inner
  // scale of 2.
  inner.SetLocalScale({2, 2, 1});
  // Its origin is the card's middle, (150, 75) in the card.
  ExpectNear(*inner.ScreenPointToLocal(pivotOnScreen + Vector2{40, 20}), {-15, -7.5F},
             "inside a flat card");
}

TEST_F(RectTransformTest, NestedCanvasGroupAlphasMultiply) {
  engine::RectTransform& outer = Rect("outer", {0, 0}, {500, 500});
  engine::RectTransform& inner = Rect("inner", {0, 0}, {300, 300}, &outer);
  engine::RectTransform& icon = Rect("icon", {0, 0}, {50, 50}, &inner);
  auto& image = icon.gameObject().AddComponent<engine::Image>();
  image.color() = {1, 1, 1, 0.8F};
  auto& outerGroup = outer.gameObject().AddComponent<engine::CanvasGroup>();
  auto& innerGroup = inner.gameObject().AddComponent<engine::CanvasGroup>();
  outerGroup.alpha() = 0.5F;
  innerGroup.alpha() = 0.4F;
  // The image's own alpha is a factor too: 0.8 * 0.5 * 0.4 = 0.16.
  EXPECT_NEAR(image.EffectiveColor().a, 0.8F * 0.5F * 0.4F, 1e-6F);
  // The inner group still applies; the walk up stops there, so the outer 0.5 drops out and 0.32 is
  // left.
  innerGroup.ignoreParentGroups() = true;
  EXPECT_NEAR(image.EffectiveColor().a, 0.8F * 0.4F, 1e-6F);
  innerGroup.ignoreParentGroups() = false;
  // A disabled group adds no factor, while the enabled one above it still counts: 0.8 * 0.5 = 0.4.
  innerGroup.SetEnabled(false);
  EXPECT_NEAR(image.EffectiveColor().a, 0.8F * 0.5F, 1e-6F);
}

}  // namespace
