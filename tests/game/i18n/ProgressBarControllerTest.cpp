/*
 * Checks how a value and a total become an image fill from 0 to 1 and a percent label. One bar
 * serves all the cases, so each call has to overwrite what the last one showed.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/i18n/ProgressBarController.h"
#include "tests/support/EngineFixture.h"

namespace {

class ProgressBarControllerTest : public testing_support::EngineTest {};

TEST_F(ProgressBarControllerTest, ShowsTheFractionAsFillAndPercentText) {
  engine::GameObject& object = engine::GameObject::CreateWith<engine::RectTransform>("Bar");
  auto& image = object.AddComponent<engine::Image>();
  auto& text = engine::GameObject::CreateWith<engine::RectTransform>("Value", &object.transform())
                   .AddComponent<engine::Text>();
  auto& bar = object.AddComponent<game::ProgressBarController>();
  bar.progressbar = engine::Ref<engine::Image>(image);
  bar.progressValue = engine::Ref<engine::Text>(text);
  struct Case {
    float value;
    float total;
    float fill;
    const char* label;
  };
  // The percentage is not rounded for display: 1 of 3 shows the float's own digits, while 3 of 3
  // shows no decimals.
  const Case cases[] = {
      {1, 4, 0.25F, "25%"},
      {1, 3, 1.0F / 3.0F, "33.333336%"},
      {3, 3, 1.0F, "100%"},
      {0, 0, 0.0F, "0%"},  // an empty run: no "nan%"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bar.ValueChange(c.value, c.total);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.fill);
    EXPECT_EQ(text.text(), c.label);
  }
  // Puts the bar at 25% first, so that the full bar below can only come from `ProgressComplete`.
  bar.ValueChange(1, 4);
  bar.ProgressComplete();
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0F);
  EXPECT_EQ(text.text(), "100%");
}

}  // namespace
