#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/navigation/InteractiveMap.h"
#include "game/navigation/MapButton.h"
#include "game/navigation/Marker.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using game::InteractiveMap;

constexpr float kFrame = 1.0F / 60.0F;  // the headless frame step

class FullMapTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject& canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    mapRect = &engine::RectTransform::CreateChild("FullMap", canvas.transform(), {}, {1024, 1024});
    mapRect->gameObject().SetActive(false);
    map = &mapRect->gameObject().AddComponent<InteractiveMap>();
    Step();
  }
  void Open() { mapRect->gameObject().SetActive(true); }

  engine::RectTransform* mapRect = nullptr;
  InteractiveMap* map = nullptr;
};

TEST_F(FullMapTest, OpensAtScale2AndEasesTo1Point3) {
  mapRect->SetLocalScale(Vector3::One() * 1.7F);
  Open();
  EXPECT_FLOAT_EQ(mapRect->localScale().x, 2.0F);
  EXPECT_FLOAT_EQ(map->size.x, 1.3F);
  EXPECT_EQ(map->pos, Vector3::Zero());
  Step();
  // One frame covers dt × smoothness of the way (5 per second at the default smoothness).
  EXPECT_NEAR(mapRect->localScale().x, 2.0F - 0.7F * kFrame * 5.0F, 1e-4F);
  StepSeconds(0.5);
  const float halfway = mapRect->localScale().y;
  EXPECT_GT(halfway, 1.3F);
  EXPECT_LT(halfway, 1.5F);
  StepSeconds(3.0);
  EXPECT_NEAR(mapRect->localScale().z, 1.3F, 1e-3F);
  // Closing and opening again starts zoomed in once more.
  mapRect->gameObject().SetActive(false);
  Open();
  EXPECT_FLOAT_EQ(mapRect->localScale().x, 2.0F);
}

TEST_F(FullMapTest, DragFollowsTheFingerAndStopsAt267) {
  Open();
  map->dragSensitivity = 1.0F;
  Step();
  // The touch area turns a finger move of (30, −12) px into (12, −30) ÷ 20.
  map->OnDrag({12.0F / 20.0F, -30.0F / 20.0F});
  EXPECT_NEAR(map->pos.x, 2000.0F * 1.5F * kFrame, 1e-3F);   // right with the finger
  EXPECT_NEAR(map->pos.y, -2000.0F * 0.6F * kFrame, 1e-3F);  // and down
  struct Case {
    Vector2 v;
    Vector2 pos;
  };
  const Case cases[] = {
      {{100, -100}, {267, -267}},
      {{-100, 100}, {-267, 267}},
      {{-100, -100}, {267, 267}},
  };
  for (const Case& c : cases) {
    map->OnDrag(c.v);
    EXPECT_FLOAT_EQ(map->pos.x, c.pos.x);
    EXPECT_FLOAT_EQ(map->pos.y, c.pos.y);
    StepSeconds(4.0);
    EXPECT_NEAR(mapRect->localPosition().x, c.pos.x, 0.01F);
    EXPECT_NEAR(mapRect->localPosition().y, c.pos.y, 0.01F);
  }
  // A drag starts from where the map is now, so dragging on at the edge stays at the edge.
  map->OnDrag({-100, -100});
  EXPECT_FLOAT_EQ(map->pos.x, 267.0F);
}

TEST_F(FullMapTest, PinchKeepsTheScaleWithin1And2) {
  Open();
  map->OnPinch(0.2F);  // fingers came closer: smaller
  EXPECT_NEAR(map->size.x, 1.1F, 1e-5F);
  map->OnPinch(0.5F);
  EXPECT_EQ(map->size, Vector3::One());
  map->OnPinch(-0.4F);  // spread: larger
  EXPECT_NEAR(map->size.y, 1.4F, 1e-5F);
  map->OnPinch(-5.0F);
  EXPECT_EQ(map->size, Vector3::One() * 2.0F);
  StepSeconds(4.0);
  EXPECT_NEAR(mapRect->localScale().x, 2.0F, 1e-3F);
}

TEST_F(FullMapTest, SmoothnessAbove1PerFrameJumpsStraightToTheTarget) {
  Open();
  map->smoothness = 1000.0F;
  map->OnPinch(0.3F);
  Step();
  EXPECT_EQ(mapRect->localScale(), Vector3::One());
}

TEST_F(FullMapTest, MapButtonPulsesAndMakesUpForTheMapsZoom) {
  Open();
  engine::RectTransform& buttonRect =
      engine::RectTransform::CreateChild("Place", *mapRect, {100, 50}, {64, 64});
  engine::RectTransform& graphicRect =
      engine::RectTransform::CreateChild("Pin", buttonRect, {}, {64, 64});
  auto& pin = graphicRect.gameObject().AddComponent<engine::Image>();
  auto& button = buttonRect.gameObject().AddComponent<game::MapButton>();
  button.targetGraphic() = pin;
  EXPECT_FLOAT_EQ(button.value, 0.85F);
  mapRect->SetLocalScale(Vector3::One() * 1.3F);
  map->smoothness = 0.0F;  // keep the map's scale where it is
  Step();
  EXPECT_NEAR(button.scale.x, 1.35F, 1e-5F);
  // The pulse moves after the button's update: the graphic is a frame behind it.
  EXPECT_NEAR(graphicRect.localScale().x, button.value * 1.35F, 0.01F);
  StepSeconds(0.5);
  EXPECT_GT(button.value, 0.85F);
  EXPECT_LT(button.value, 1.0F);
  StepSeconds(0.5);
  EXPECT_NEAR(button.value, 1.0F, 0.02F);
  StepSeconds(1.0);  // and back again
  EXPECT_NEAR(button.value, 0.85F, 0.02F);
  mapRect->SetLocalScale(Vector3::One() * 2.0F);
  Step();
  EXPECT_NEAR(graphicRect.localScale().y, button.value * 1.0F, 0.01F);
  // Disabled, the pulse stops where it is.
  button.SetEnabled(false);
  const float stopped = button.value;
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(button.value, stopped);
  // Enabled again, it starts over from 0.85 with one pulse, not two.
  button.SetEnabled(true);
  EXPECT_FLOAT_EQ(button.value, 0.85F);
  StepSeconds(1.0);
  EXPECT_NEAR(button.value, 1.0F, 0.02F);
}

TEST_F(FullMapTest, MarkerStaysUprightOnATurnedMap) {
  Open();
  engine::RectTransform& iconRect =
      engine::RectTransform::CreateChild("Icon", *mapRect, {10, 10}, {32, 32});
  iconRect.gameObject().AddComponent<game::Marker>();
  mapRect->SetRotation(engine::Quaternion::Euler(0, 0, 135));
  Step();
  EXPECT_NEAR(engine::Quaternion::Angle(iconRect.rotation(), engine::Quaternion::Identity()), 0.0F,
              0.01F);
}

}  // namespace
