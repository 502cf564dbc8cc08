// Calendar time to and from FILETIME counts: 100-ns ticks since 1601-01-01 UTC, no time zone.
#pragma once

#include <cstdint>
#include <optional>

namespace picta::os {

struct CalendarTime {
  std::int32_t Year = 1601;
  std::int32_t Month = 1;  // 1..12
  std::int32_t Day = 1;    // 1..31
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int32_t Second = 0;
  std::int32_t Milliseconds = 0;
};

// Empty when a field is out of range or the date lies before 1601 or after 30827.
std::optional<std::uint64_t> FileTimeFromCalendar(const CalendarTime& time);

// Empty for counts beyond the year 30827.
std::optional<CalendarTime> CalendarFromFileTime(std::uint64_t ticks);

}  // namespace picta::os
