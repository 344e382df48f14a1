#include <gtest/gtest.h>

#include <chrono>

#include "server/TokenBucket.h"

namespace {

using server::TokenBucket;
using namespace std::chrono_literals;

// How many messages of a steady stream get through: `count` messages sent `gap` apart.
int Taken(TokenBucket& bucket, TokenBucket::Clock::time_point& now, int count,
          TokenBucket::Clock::duration gap) {
  int taken = 0;
  for (int i = 0; i < count; ++i) {
    now += gap;
    if (bucket.Take(now)) ++taken;
  }
  return taken;
}

TEST(TokenBucket, TakesABurstThenHoldsTheSenderToItsRate) {
  TokenBucket::Clock::time_point now{};
  TokenBucket bucket(100.0, 200.0, now);
  // At once: the burst and nothing more.
  EXPECT_EQ(Taken(bucket, now, 1000, 0s), 200);
  // Then one second of a flood at 10,000 a second: the rate's worth.
  const int flooded = Taken(bucket, now, 10000, 100us);
  EXPECT_GE(flooded, 99);
  EXPECT_LE(flooded, 101);
  // A quiet spell refills up to the burst, never beyond it.
  now += 60s;
  EXPECT_EQ(Taken(bucket, now, 1000, 0s), 200);
}

TEST(TokenBucket, AnHonestSenderIsNeverHeldBack) {
  struct Case {
    double perSecond;
    const char* what;
  };
  for (const Case& c : {Case{10, "a car at 10 a second"}, Case{30, "three objects"},
                        Case{100, "exactly the rate"}}) {
    TokenBucket::Clock::time_point now{};
    TokenBucket bucket(100.0, 200.0, now);
    const auto gap = std::chrono::duration_cast<TokenBucket::Clock::duration>(
        std::chrono::duration<double>(1.0 / c.perSecond));
    const int count = static_cast<int>(c.perSecond) * 600;  // ten minutes
    EXPECT_EQ(Taken(bucket, now, count, gap), count) << c.what;
  }
  TokenBucket unlimited(0.0, 1.0);
  TokenBucket::Clock::time_point now{};
  EXPECT_EQ(Taken(unlimited, now, 100000, 0s), 100000);
}

}  // namespace
