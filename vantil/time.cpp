/*
 * Reads the system clock and turns day numbers into calendar dates by integer arithmetic alone,
 * with years that start in March so a leap day comes last.
 */
#include "vantil/time.hpp"

#include <ctime>

namespace vantil {

std::int64_t time_now_ms() noexcept {
  return static_cast<std::int64_t>(std::time(nullptr)) * 1000 + unix_epoch_ms;
}

void date_from_julian_day(std::uint32_t day_number, std::uint8_t& day, std::uint8_t& month,
                          std::int32_t& year) noexcept {
  // Days since 1 March of year 0, split into 400-year eras of 146097 days.
  const std::int64_t z = static_cast<std::int64_t>(day_number) - unix_epoch_julian_day + 719468;
  // Division truncates toward zero, so a negative z (day numbers below 1721120) is shifted first;
  // day_of_era then stays within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;  // 0 is March
  day = static_cast<std::uint8_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  month = static_cast<std::uint8_t>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  // January and February end a March-based year: day 2440588 has era 4 and year_of_era 369, so
  // 1969 + 1.
  year = static_cast<std::int32_t>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace vantil
