#pragma once

#include <cstdint>

namespace engine {

// A civil date and time; fields as on a calendar (month 1..12, day 1..31).
struct CivilTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const CivilTime&) const = default;
};

// Wall time as signed 64-bit counts of 100-nanosecond ticks since 0001-01-01 00:00 on the
// proleptic Gregorian calendar. Now() is local time (the UTC instant plus the local offset of
// that instant). Injectable: tests switch to a manual clock and move it by hand. Thread-safe.
class Clock {
 public:
  static constexpr std::int64_t kTicksPerMillisecond = 10'000;
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
  // 1970-01-01 00:00.
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  // Local time now.
  static std::int64_t Now();
  static std::int64_t UtcNow();

  // Manual clock: Now() returns `localTicks` (and what Advance adds); UtcNow() is Now() minus
  // `utcOffsetTicks`, so tests do not depend on the machine's time zone.
  static void SetManual(std::int64_t localTicks, std::int64_t utcOffsetTicks = 0);
  // Moves the clock on. On the system clock this shifts it by a lasting offset.
  static void Advance(std::int64_t ticks);
  static void AdvanceSeconds(double seconds);
  // Back to the system clock, with no offset.
  static void UseSystem();
  static bool IsManual();

  // Ticks of a civil time; months and days outside their range are not checked.
  static constexpr std::int64_t FromCivil(int year, int month, int day, int hour = 0,
                                          int minute = 0, int second = 0, int millisecond = 0) {
    return DaysFromCivil(year, month, day) * kTicksPerDay + hour * kTicksPerHour +
           minute * kTicksPerMinute + second * kTicksPerSecond + millisecond * kTicksPerMillisecond;
  }
  static CivilTime ToCivil(std::int64_t ticks);
  // 0 = Sunday .. 6 = Saturday.
  static int DayOfWeek(std::int64_t ticks);

  static constexpr std::int64_t FromSeconds(double seconds) {
    return static_cast<std::int64_t>(seconds * static_cast<double>(kTicksPerSecond));
  }
  static constexpr double ToSeconds(std::int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
  }

 private:
  // Days from 0001-01-01 to the date (negative before it).
  static constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Counted from a year starting in March so the leap day is the last day of the year.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 306 = days from 0000-03-01 to 0001-01-01.
    return era * 146097 + dayOfEra - 306;
  }
};

}  // namespace engine
