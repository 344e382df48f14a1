#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Platform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::UiRect;

class MaskTest : public ui_testing::UiTest {
 protected:
  engine::GameObject* HitAt(engine::Vector2 screen) {
    return engine().Module<engine::EventSystem>().RaycastTop(screen);
  }
};

void ExpectRect(const std::optional<UiRect>& got, const UiRect& want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(got->x, want.x, 1e-3F);
  EXPECT_NEAR(got->y, want.y, 1e-3F);
  EXPECT_NEAR(got->width, want.width, 1e-3F);
  EXPECT_NEAR(got->height, want.height, 1e-3F);
}

TEST_F(MaskTest, AChildIsHitOnlyInsideTheMaskAndThePointerGoesThroughElsewhere) {
  engine::RectTransform& back = Target("back", {0, 0}, {1000, 800});
  engine::RectTransform& viewport = Rect("viewport", {0, 0}, {300, 200});
  auto& mask = viewport.gameObject().AddComponent<engine::RectMask>();
  engine::RectTransform& row = Target("row", {0, 0}, {600, 50}, &viewport);
  // A masked list inside the row's mask: masks nest.
  engine::RectTransform& inner = Rect("inner", {-50, 0}, {100, 50}, &row);
  inner.gameObject().AddComponent<engine::RectMask>();
  engine::RectTransform& icon = Target("icon", {0, 0}, {300, 30}, &inner);
  Step();

  EXPECT_EQ(HitAt(At(60, 0)), &row.gameObject());
  EXPECT_EQ(HitAt(At(250, 0)), &back.gameObject());  // the row sticks out of the mask there
  EXPECT_EQ(HitAt(At(-60, 0)), &icon.gameObject());
  EXPECT_EQ(HitAt(At(-120, 0)), &row.gameObject());  // past the inner mask, inside the outer

  // The clicks follow the hits.
  MoveMouse(At(250, 0));
  Press();
  Release();
  EXPECT_EQ(Seen(), (ui_testing::Events{"back enter", "back down", "back up", "back click"}));

  mask.SetEnabled(false);
  EXPECT_EQ(HitAt(At(250, 0)), &row.gameObject());
}

TEST_F(MaskTest, ClipRectIsTheIntersectionOfTheMasksAboveInScreenPixels) {
  engine::Platform::screen().width = 3840;  // canvas scale 2
  engine::Platform::screen().height = 2160;
  engine::RectTransform& viewport = Rect("viewport", {100, 0}, {200, 200});
  auto& background = viewport.gameObject().AddComponent<engine::Image>();
  viewport.gameObject().AddComponent<engine::RectMask>();
  engine::RectTransform& inner = Rect("inner", {150, 0}, {200, 100}, &viewport);
  inner.gameObject().AddComponent<engine::RectMask>();
  auto& deep = Rect("deep", {0, 0}, {10, 10}, &inner).gameObject().AddComponent<engine::Image>();
  auto& shallow =
      Rect("shallow", {0, 0}, {10, 10}, &viewport).gameObject().AddComponent<engine::Image>();
  auto& free = Rect("free", {0, 0}, {10, 10}).gameObject().AddComponent<engine::Image>();
  Step();

  // Canvas x 0..200, y -100..100 about the screen centre (1920, 1080), doubled.
  ExpectRect(shallow.clipRect(), UiRect{1920, 880, 400, 400});
  // With the inner mask's canvas x 150..350, y -50..50.
  ExpectRect(deep.clipRect(), UiRect{2220, 980, 100, 200});
  EXPECT_FALSE(background.clipRect().has_value());  // a mask does not clip its own object
  EXPECT_FALSE(free.clipRect().has_value());

  // Masks that do not overlap leave nothing.
  inner.SetAnchoredPosition({400, 0});
  ASSERT_TRUE(deep.clipRect().has_value());
  EXPECT_TRUE(deep.clipRect()->IsEmpty());
  EXPECT_FALSE(deep.InsideClip(engine::Vector2{2200, 1080}));

  // A turned mask clips to its screen bounds.
  inner.SetAnchoredPosition({0, 0});
  viewport.SetLocalRotation(engine::Quaternion::Euler(0, 0, 45));
  ExpectRect(shallow.clipRect(), UiRect{2120 - 282.8427F, 1080 - 282.8427F, 565.6854F, 565.6854F});
}

}  // namespace
