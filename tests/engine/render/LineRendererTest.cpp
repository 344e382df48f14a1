/*
 * Checks the point list of a line renderer, the evaluation of curves and the pixel storage of
 * textures, including input that must throw. The line test keeps an engine alive for its game
 * object, while curves and textures are built directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Curve.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Texture.h"

namespace {

using engine::Vector3;

TEST(RenderLineTest, PointsAreSetByIndexOrAllAtOnce) {
  engine::Engine engine;
  auto& line = engine::GameObject::Create("LineRenderer").AddComponent<engine::LineRenderer>();
  const std::vector<Vector3> route{{0, 0, 0}, {0, 0, 10}, {5, 0, 10}};
  line.SetPositions(route);
  EXPECT_EQ(line.positionCount(), 3);
  // Growing keeps the existing points and fills the new one with zero; shrinking further down cuts
  // from the end.
  line.SetPositionCount(4);
  EXPECT_EQ(line.GetPosition(2), (Vector3{5, 0, 10}));
  EXPECT_EQ(line.GetPosition(3), Vector3::Zero());
  line.SetPosition(3, {5, 0, 20});
  line.SetPositionCount(2);
  EXPECT_EQ(line.positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}}));
  EXPECT_THROW(line.SetPosition(2, {}), std::out_of_range);
  EXPECT_THROW(static_cast<void>(line.GetPosition(-1)), std::out_of_range);
  EXPECT_THROW(line.SetPositionCount(-1), std::invalid_argument);
}

TEST(RenderCurveTest, EvaluatesBetweenAndBeyondItsKeys) {
  // The keys come in reverse time order, so the curve has to sort them itself.
  const engine::Curve flat({{1.0F, 2.0F}, {0.0F, 2.0F}});
  EXPECT_FLOAT_EQ(flat.Evaluate(0.37F), 2.0F);
  const engine::Curve ramp = engine::Curve::Linear(0.0F, 1.0F, 2.0F, 3.0F);
  // From value 1 at time 0 to value 3 at time 2: 1 + 2 * 0.5 / 2 = 1.5. Outside the keys the
  // nearest end value holds.
  EXPECT_FLOAT_EQ(ramp.Evaluate(0.5F), 1.5F);
  EXPECT_FLOAT_EQ(ramp.Evaluate(-4.0F), 1.0F);
  EXPECT_FLOAT_EQ(ramp.Evaluate(9.0F), 3.0F);
  // Flat tangents ease in and out: a quarter of the way gives less than a quarter of the rise.
  const engine::Curve ease({{2.0F, 10.0F}, {0.0F, 0.0F}});
  EXPECT_FLOAT_EQ(ease.Evaluate(1.0F), 5.0F);
  EXPECT_LT(ease.Evaluate(0.5F), 2.5F);
  EXPECT_EQ(engine::Curve().Evaluate(1.0F), 0.0F);
  engine::Curve added = engine::Curve::Constant(1.0F);
  added.AddKey({0.5F, 3.0F});
  EXPECT_FLOAT_EQ(added.Evaluate(0.5F), 3.0F);
}

TEST(RenderTextureTest, PixelsMustFitTheSize) {
  engine::Texture tex("thumb", 2, 3);
  EXPECT_FALSE(tex.hasPixels());
  // 2 x 3 pixels of 4 bytes need 24, so 23 is one short.
  EXPECT_THROW(tex.SetPixels(std::vector<std::uint8_t>(23)), std::invalid_argument);
  // No pixels were set before, so this call must create the whole buffer, with the other pixels
  // clear.
  tex.SetPixel(1, 2, engine::Color{1.0F, 0.0F, 0.0F, 0.0F});
  EXPECT_EQ(tex.pixels().size(), 24U);
  EXPECT_EQ(tex.GetPixel(1, 2), (engine::Color{1.0F, 0.0F, 0.0F, 0.0F}));
  EXPECT_EQ(tex.GetPixel(0, 0), engine::Color::Clear());
  EXPECT_THROW(tex.SetPixel(2, 0, engine::Color::White()), std::out_of_range);
  EXPECT_THROW(engine::Texture("bad", -1, 1), std::invalid_argument);
  engine::Texture cube("sky", 1, 1, engine::TextureDimension::kCube);
  // A cube has six faces: 6 * 1 * 1 * 4 = 24 bytes.
  EXPECT_NO_THROW(cube.SetPixels(std::vector<std::uint8_t>(24)));
}

}  // namespace
