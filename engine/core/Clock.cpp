/*
 * Supplies the current time in ticks from the system clock or a manual one, and turns ticks into
 * calendar fields. The choice and its values live in one mutex-guarded state, which the readers
 * and setters lock for the length of one call. The calendar functions work on their argument alone
 * and need no lock.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

struct ClockState {
  std::mutex mutex;
  bool manual = false;
  std::int64_t manualLocal = 0;      // ticks
  std::int64_t manualUtcOffset = 0;  // ticks
  // Read only while the clock is not manual; UseSystem resets it.
  std::int64_t systemShift = 0;      // ticks added to the system clock by Advance
};

// Built on first use, so the clock also works when called from another static's initialiser.
ClockState& State() {
  static ClockState state;
  return state;
}

std::int64_t SystemUtcTicks() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  using Tick = std::chrono::duration<std::int64_t, std::ratio<1, Clock::kTicksPerSecond>>;
  return Clock::kUnixEpochTicks + std::chrono::duration_cast<Tick>(sinceEpoch).count();
}

// The local zone's offset from UTC at that instant, daylight saving included.
std::int64_t LocalOffsetTicks(std::int64_t utcTicks) {
  const auto seconds =
      static_cast<std::time_t>((utcTicks - Clock::kUnixEpochTicks) / Clock::kTicksPerSecond);
  std::tm local{};
  // When the zone lookup fails, local time is taken to equal UTC.
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * Clock::kTicksPerSecond;
}

// Rounds down where plain division rounds toward zero: -1 tick divided by a day gives -1, not 0,
// so an instant just before 0001-01-01 falls on the day before.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t Clock::Now() {
  ClockState& s = State();
  const std::lock_guard lock(s.mutex);
  if (s.manual) return s.manualLocal;
  // The shift goes in before the offset lookup, so moving the clock past a daylight saving change
  // also changes the local offset.
  const std::int64_t utc = SystemUtcTicks() + s.systemShift;
  return utc + LocalOffsetTicks(utc);
}

std::int64_t Clock::UtcNow() {
  ClockState& s = State();
  const std::lock_guard lock(s.mutex);
  if (s.manual) return s.manualLocal - s.manualUtcOffset;
  return SystemUtcTicks() + s.systemShift;
}

void Clock::SetManual(std::int64_t localTicks, std::int64_t utcOffsetTicks) {
  ClockState& s = State();
  const std::lock_guard lock(s.mutex);
  s.manual = true;
  s.manualLocal = localTicks;
  s.manualUtcOffset = utcOffsetTicks;
}

void Clock::Advance(std::int64_t ticks) {
  ClockState& s = State();
  const std::lock_guard lock(s.mutex);
  if (s.manual) {
    s.manualLocal += ticks;
  } else {
    s.systemShift += ticks;
  }
}

void Clock::AdvanceSeconds(double seconds) {
  // Rounds to the nearest tick, so 0.1 seconds is 1,000,000 ticks. No lock is taken here because
  // Advance takes it and the mutex is not recursive.
  Advance(static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond))));
}

void Clock::UseSystem() {
  ClockState& s = State();
  const std::lock_guard lock(s.mutex);
  s.manual = false;
  s.systemShift = 0;
}

bool Clock::IsManual() {
  ClockState& s = State();
  const std::lock_guard lock(s.mutex);
  return s.manual;
}

CivilTime Clock::ToCivil(std::int64_t ticks) {
  const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
  // Never negative, because the day was rounded down; the hour to millisecond fields rely on that.
  std::int64_t rest = ticks - days * kTicksPerDay;
  // Counted from 0000-03-01 so the leap day ends the year (306 days before 0001-01-01).
  const std::int64_t z = days + 306;
  // The calendar repeats every 400 years, which is 146097 days.
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365, giving 0..399. Day 1460 is the leap day ending
  // year 3: (1460 - 1) / 365 is 3, where 1460 / 365 would already say 4.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and 153 is the length of five months from March. For tick 0, day
  // 306 of the year gives month 10, which the next line turns into January.
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;

  CivilTime civil;
  // January and February end the shifted year but belong to the next calendar year.
  civil.year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  civil.month = static_cast<int>(month);
  civil.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  civil.hour = static_cast<int>(rest / kTicksPerHour);
  rest %= kTicksPerHour;
  civil.minute = static_cast<int>(rest / kTicksPerMinute);
  rest %= kTicksPerMinute;
  civil.second = static_cast<int>(rest / kTicksPerSecond);
  rest %= kTicksPerSecond;
  civil.millisecond = static_cast<int>(rest / kTicksPerMillisecond);
  return civil;
}

int Clock::DayOfWeek(std::int64_t ticks) {
  // 0001-01-01 was a Monday.
  const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
  // The added 1 makes Monday 1; the second modulo keeps days before year 1 in range, so day -2
  // gives 6, a Saturday.
  return static_cast<int>(((days + 1) % 7 + 7) % 7);
}

}  // namespace engine
