/*
 * Checks the conversion between ticks and civil dates against known instants and the C library,
 * then the behaviour of the process-wide clock in its manual and system modes. The calendar tests
 * only convert values and leave the clock's mode alone. The fixture tests switch the mode or shift
 * the time, which is static state shared by the whole process, so the fixture puts the system
 * clock back after each of them. Ticks count from 1 January of year 1, with 10'000 ticks to a
 * millisecond.
 */
#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "tests/engine/core/ScopedEnv.h"

namespace {

using engine::CivilTime;
using engine::Clock;

class ClockTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a manual time or a shift does not leak into the next
  // test.
  ~ClockTest() override { Clock::UseSystem(); }
};

TEST(ClockCalendar, KnownInstants) {
  struct Case {
    CivilTime civil;
    std::int64_t ticks;
  };
  // The leap day row uses day offset 59: 31 days of January plus 28 of February lead to 29
  // February. The last row ends at 999 ms, so it lies 10'000 ticks before the start of year 10000.
  const Case cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 1, 0, 0, 0, 0}, 621355968000000000},
      {{2000, 1, 1, 0, 0, 0, 0}, 630822816000000000},
      {{2000, 2, 29, 0, 0, 0, 0}, 630822816000000000 + 59 * Clock::kTicksPerDay},
      {{9999, 12, 31, 23, 59, 59, 999}, 3155378975999990000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Clock::FromCivil(c.civil.year, c.civil.month, c.civil.day, c.civil.hour,
                               c.civil.minute, c.civil.second, c.civil.millisecond),
              c.ticks)
        << c.civil.year;
    EXPECT_EQ(Clock::ToCivil(c.ticks), c.civil) << c.ticks;
  }
  EXPECT_EQ(Clock::DayOfWeek(0), 1);  // Monday
  // One tick before the origin must round down, not toward zero: it falls in the last millisecond
  // of year 0.
  EXPECT_EQ(Clock::ToCivil(-1), (CivilTime{0, 12, 31, 23, 59, 59, 999}));
}

// Every day from 1601 to 2400 against the C library's proleptic calendar: leap years, the
// 100- and 400-year rules and weekdays included.
TEST(ClockCalendar, AgreesWithTheCLibraryOnEveryDay) {
  // The 800 years make two full 400-year cycles, so both kinds of century year occur.
  const std::int64_t first = Clock::FromCivil(1601, 1, 1);
  const std::int64_t last = Clock::FromCivil(2401, 1, 1);
  int mismatches = 0;
  // Stops after five mismatches, since one wrong leap rule would otherwise report thousands of
  // days.
  for (std::int64_t ticks = first; ticks < last && mismatches < 5; ticks += Clock::kTicksPerDay) {
    // The ticks are at midnight, so the division is exact even for the negative values before
    // 1970. The added 13:07:09 gives each time field a different value, so swapped fields would
    // show.
    const std::time_t seconds =
        static_cast<std::time_t>((ticks - Clock::kUnixEpochTicks) / Clock::kTicksPerSecond) +
        std::time_t{13 * 3600 + 7 * 60 + 9};
    std::tm utc{};
    ASSERT_NE(gmtime_r(&seconds, &utc), nullptr);
    // tm_year counts from 1900 and tm_mon from 0.
    const CivilTime expected{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, 13, 7, 9, 0};
    const std::int64_t at =
        ticks + 13 * Clock::kTicksPerHour + 7 * Clock::kTicksPerMinute + 9 * Clock::kTicksPerSecond;
    if (Clock::ToCivil(at) != expected ||
        Clock::FromCivil(expected.year, expected.month, expected.day, 13, 7, 9) != at ||
        Clock::DayOfWeek(at) != utc.tm_wday) {
      ++mismatches;
      ADD_FAILURE() << expected.year << "-" << expected.month << "-" << expected.day;
    }
  }
}

TEST_F(ClockTest, ManualClockMovesOnlyByHand) {
  const std::int64_t start = Clock::FromCivil(2026, 6, 15, 12, 0, 0);
  // The second argument is how far local time runs ahead of UTC: Now() returns 12:00 and UtcNow()
  // 09:00.
  Clock::SetManual(start, 3 * Clock::kTicksPerHour);
  EXPECT_TRUE(Clock::IsManual());
  EXPECT_EQ(Clock::Now(), start);
  EXPECT_EQ(Clock::UtcNow(), start - 3 * Clock::kTicksPerHour);
  Clock::Advance(Clock::kTicksPerDay);
  Clock::AdvanceSeconds(1.5);
  EXPECT_EQ(Clock::Now(), start + Clock::kTicksPerDay + 15'000'000);
  EXPECT_EQ(Clock::ToCivil(Clock::Now()), (CivilTime{2026, 6, 16, 12, 0, 1, 500}));
}

TEST_F(ClockTest, SystemClockIsLocalTimeAndCanBeShifted) {
  const testing_support::ScopedEnv zone("TZ", std::string("XYZ-3"));  // UTC+3, no DST
  // The C library keeps the zone it has read, so it must be told to read TZ again.
  tzset();
  Clock::UseSystem();
  EXPECT_FALSE(Clock::IsManual());
  const std::int64_t utc = Clock::UtcNow();
  const std::int64_t expectedUtc =
      Clock::kUnixEpochTicks +
      static_cast<std::int64_t>(std::time(nullptr)) * Clock::kTicksPerSecond;
  // The two clocks are read one after the other and std::time() drops the fraction of a second,
  // hence a tolerance instead of equality.
  EXPECT_NEAR(static_cast<double>(utc - expectedUtc), 0.0, 5.0 * Clock::kTicksPerSecond);
  EXPECT_NEAR(static_cast<double>(Clock::Now() - Clock::UtcNow()),
              static_cast<double>(3 * Clock::kTicksPerHour), 1.0 * Clock::kTicksPerSecond);

  Clock::Advance(Clock::kTicksPerDay);
  EXPECT_NEAR(static_cast<double>(Clock::UtcNow() - utc), static_cast<double>(Clock::kTicksPerDay),
              5.0 * Clock::kTicksPerSecond);
  Clock::UseSystem();
  // The day added by Advance() is gone after UseSystem(), otherwise the difference would still be
  // about 24 hours.
  EXPECT_LT(Clock::UtcNow() - utc, Clock::kTicksPerHour);
  // The scoped variable is still alive here, so TZ is removed by hand before tzset() drops the
  // UTC+3 zone.
  unsetenv("TZ");
  tzset();
}

TEST_F(ClockTest, ReadsAreSafeWhileAnotherThreadAdvances) {
  Clock::SetManual(0);
  std::atomic<bool> done{false};
  std::thread writer([&done] {
    for (int i = 0; i < 2000; ++i)
      Clock::Advance(1);
    done = true;
  });
  std::int64_t previous = 0;
  bool monotonic = true;
  while (!done) {
    const std::int64_t now = Clock::Now();
    monotonic = monotonic && now >= previous;
    previous = now;
  }
  // The final read needs the join: it comes after the last Advance(), so exactly 2000 ticks show
  // that no step was lost.
  writer.join();
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(Clock::Now(), 2000);
}

}  // namespace
