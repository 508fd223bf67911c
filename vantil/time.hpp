#pragma once
// Time on the Julian day scale: milliseconds since midnight starting day 0 of
// the Julian day count, so 1 January 1970 00:00 UTC is 210866803200000.
#include <cstdint>

namespace vantil {

inline constexpr std::uint32_t unix_epoch_julian_day = 2440588;
inline constexpr std::int64_t unix_epoch_ms = std::int64_t{unix_epoch_julian_day} * 86400000;

// The current time, in whole seconds, on that scale.
std::int64_t time_now_ms() noexcept;

// Proleptic Gregorian date of a Julian day number (2440588 is 1 January 1970).
void date_from_julian_day(std::uint32_t day_number, std::uint8_t& day, std::uint8_t& month,
                          std::int32_t& year) noexcept;

}  // namespace vantil
