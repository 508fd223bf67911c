/*
 * Checks the clock against the system time and the date conversion in two ways: against fixed
 * dates, then against a calendar stepped day by day with its own leap year rule.
 */
#include "vantil/time.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

TEST(Time, NowIsWholeSecondsOnTheJulianScale) {
  EXPECT_EQ(vantil::unix_epoch_ms, 210866803200000);
  const std::int64_t before = std::time(nullptr);
  const std::int64_t now = vantil::time_now_ms();
  // The clock is read on both sides of the call, so a second that ticks over in between cannot
  // fail the test.
  const std::int64_t after = std::time(nullptr);
  EXPECT_GE(now, before * 1000 + 210866803200000);
  EXPECT_LE(now, after * 1000 + 210866803200000);
  EXPECT_EQ(now % 1000, 0);
}

struct date_case {
  std::uint32_t day_number;
  int day, month, year;
};

TEST(Time, KnownDates) {
  // 2415079 and 2415080 are neighbours, which shows 1900 without a 29 February, while 2451604 is
  // that day in 2000.
  const std::vector<date_case> cases = {
      {2440588, 1, 1, 1970},  {2451545, 1, 1, 2000},   {2299161, 15, 10, 1582},
      {1721426, 1, 1, 1},     {5373484, 31, 12, 9999}, {2451604, 29, 2, 2000},
      {2415079, 28, 2, 1900}, {2415080, 1, 3, 1900},   {2460676, 31, 12, 2024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day_number);
    std::uint8_t day = 0, month = 0;
    std::int32_t year = 0;
    vantil::date_from_julian_day(c.day_number, day, month, year);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(year, c.year);
  }
}

// Every day of the years 1 to 9999 follows its predecessor by the Gregorian rules.
TEST(Time, EveryDayFollowsTheCalendar) {
  auto days_in = [](int month, int year) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
  };
  int d = 1, m = 1, y = 1;
  // Both bounds are inclusive: 1 January of year 1 to 31 December 9999.
  for (std::uint32_t jd = 1721426; jd <= 5373484; ++jd) {
    std::uint8_t day = 0, month = 0;
    std::int32_t year = 0;
    vantil::date_from_julian_day(jd, day, month, year);
    // FAIL returns from the test, so only the first wrong day is reported.
    if (day != d || month != m || year != y) {
      FAIL() << "day " << jd << " gave " << int(day) << "." << int(month) << "." << year
             << ", expected " << d << "." << m << "." << y;
    }
    if (++d > days_in(m, y)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  // The step after 31 December 9999 has already moved the expected date into the next year.
  EXPECT_EQ(y, 10000);
}

}  // namespace
