/*
 * Checks the shared static generator by seeding it, drawing from it and comparing sequences,
 * bounds and rough distribution. Repeatability is tested by drawing twice from one seed, and
 * evenness by counting 20000 draws into buckets with a tolerance.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace {

using engine::Random;

class RandomTest : public ::testing::Test {
 protected:
  // The generator's state outlives a test, so the default seed is put back for whatever runs next.
  ~RandomTest() override { Random::InitState(Random::kDefaultSeed); }
};

// Interleaves int, float and circle draws, so the three are compared as one sequence.
std::vector<float> Draw(int seed) {
  Random::InitState(seed);
  std::vector<float> values;
  for (int i = 0; i < 8; ++i) {
    values.push_back(static_cast<float>(Random::Range(0, 1000)));
    values.push_back(Random::value());
    values.push_back(Random::insideUnitCircle().x);
  }
  return values;
}

TEST_F(RandomTest, ASeedRepeatsItsSequence) {
  EXPECT_EQ(Draw(7), Draw(7));
  EXPECT_NE(Draw(7), Draw(8));
  EXPECT_EQ(Draw(-1), Draw(-1));
}

TEST_F(RandomTest, IntRangeExcludesItsMaximum) {
  EXPECT_EQ(Random::Range(3, 3), 3);
  // An empty or reversed range gives its minimum.
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(-4, -3), -4);

  std::array<int, 10> counts{};
  for (int i = 0; i < 20000; ++i) {
    const int v = Random::Range(-3, 7);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 7);
    // Shifts -3..6 to slots 0..9, each expecting 20000 / 10 = 2000 hits.
    const int slot = v + 3;
    ++counts[static_cast<std::size_t>(slot)];
  }
  for (const int count : counts)
    EXPECT_NEAR(count, 2000, 250);

  bool sawNegative = false;
  for (int i = 0; i < 200; ++i) {
    // This span does not fit in an int, so a plain max - min would overflow.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    sawNegative = sawNegative || v < 0;
  }
  EXPECT_TRUE(sawNegative);
}

TEST_F(RandomTest, FloatsStayInsideTheirClosedRanges) {
  float lowest = 1.0F;
  float highest = 0.0F;
  std::array<int, 4> quadrants{};
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0F);
    ASSERT_LE(v, 1.0F);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    const float r = Random::Range(-2.5F, 4.0F);
    ASSERT_GE(r, -2.5F);
    ASSERT_LE(r, 4.0F);
    const engine::Vector2 p = Random::insideUnitCircle();
    ASSERT_LE(p.sqrMagnitude(), 1.0F);
    // The signs form a two-bit index: x >= 0 adds 1 and y >= 0 adds 2.
    ++quadrants[(p.x >= 0 ? 1U : 0U) + (p.y >= 0 ? 2U : 0U)];
  }
  EXPECT_LT(lowest, 0.001F);
  EXPECT_GT(highest, 0.999F);
  for (const int count : quadrants)
    EXPECT_NEAR(count, 5000, 400);
  EXPECT_EQ(Random::Range(2.0F, 2.0F), 2.0F);
}

}  // namespace
