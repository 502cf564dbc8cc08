/*
 * Converts between calendar fields and tick counts by way of whole days counted from 1970, which
 * kEpochDays shifts to the 1601 start. Both directions treat the year as beginning in March, so
 * that a leap day falls at its end and month lengths follow one linear formula.
 */
#include <picta/platform/os/file_time.h>

namespace picta::os {
namespace {

constexpr std::int64_t kTicksPerMillisecond = 10000;
constexpr std::int64_t kTicksPerDay = 86400LL * 1000 * kTicksPerMillisecond;
constexpr std::int32_t kLastYear = 30827;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February belong to the previous March-based year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days since 1 March: March maps to 0 and February to 11, and (153 * m + 2) / 5 gives the days
  // before that month. January maps to 10, giving 1532 / 5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For
  // 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365; on the era's last day, 146096, they
  // give 145999 / 365 = 399 rather than 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<std::int32_t>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int32_t DaysInMonth(std::int32_t y, std::int32_t m) {
  static constexpr std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// This is -134774, so subtracting it makes 1601-01-01 day 0.
const std::int64_t kEpochDays = DaysFromCivil(1601, 1, 1);

}  // namespace

std::optional<std::uint64_t> FileTimeFromCalendar(const CalendarTime& t) {
  // Month is tested before DaysInMonth uses it as an array index.
  if (t.Year < 1601 || t.Year > kLastYear || t.Month < 1 || t.Month > 12 || t.Day < 1 ||
      t.Day > DaysInMonth(t.Year, t.Month) || t.Hour < 0 || t.Hour > 23 || t.Minute < 0 ||
      t.Minute > 59 || t.Second < 0 || t.Second > 59 || t.Milliseconds < 0 ||
      t.Milliseconds > 999) {
    return std::nullopt;
  }
  const std::int64_t days = DaysFromCivil(t.Year, t.Month, t.Day) - kEpochDays;
  const std::int64_t ms =
      ((static_cast<std::int64_t>(t.Hour) * 60 + t.Minute) * 60 + t.Second) * 1000 + t.Milliseconds;
  return static_cast<std::uint64_t>(days * kTicksPerDay + ms * kTicksPerMillisecond);
}

std::optional<CalendarTime> CalendarFromFileTime(std::uint64_t ticks) {
  const auto days = static_cast<std::int64_t>(ticks / kTicksPerDay);
  // The remainder is cut to whole milliseconds, so finer ticks are lost in a round trip.
  const auto rest = static_cast<std::int64_t>(ticks % kTicksPerDay) / kTicksPerMillisecond;
  CalendarTime t;
  CivilFromDays(days + kEpochDays, t.Year, t.Month, t.Day);
  if (t.Year > kLastYear) return std::nullopt;
  t.Milliseconds = static_cast<std::int32_t>(rest % 1000);
  t.Second = static_cast<std::int32_t>(rest / 1000 % 60);
  t.Minute = static_cast<std::int32_t>(rest / 60000 % 60);
  t.Hour = static_cast<std::int32_t>(rest / 3600000);
  return t;
}

}  // namespace picta::os
