/*
 * Converts dates by way of CalendarTime, leaving it to the picta::os functions to reject
 * impossible values.
 */
#include <picta/files/exif/exif_dates.h>

#include <cstdlib>

#include <picta/platform/os/file_time.h>

namespace picta {

void SetExifDate(std::uint64_t& timeTaken, const basalt::ZoString& text) {
  // The seconds end at 17 + 2 = 19.
  if (text.size() < 19) return;
  const auto field = [&text](std::size_t start, std::size_t count) {
    // A field without digits reads as 0. In "2021:03:04 05:06:07", field(5, 2) gives 3.
    return static_cast<std::int32_t>(std::strtol(text.substr(start, count).c_str(), nullptr, 10));
  };
  picta::os::CalendarTime time;
  time.Year = field(0, 4);
  time.Month = field(5, 2);
  time.Day = field(8, 2);
  time.Hour = field(11, 2);
  time.Minute = field(14, 2);
  time.Second = field(17, 2);
  // Assigned only on success, so a rejected date keeps the old value.
  if (const auto ticks = picta::os::FileTimeFromCalendar(time)) timeTaken = *ticks;
}

std::optional<basalt::ZoString> ExifDateText(std::uint64_t timeTaken) {
  const std::optional<picta::os::CalendarTime> time = picta::os::CalendarFromFileTime(timeTaken);
  if (!time) return std::nullopt;
  basalt::ZoString text;
  text.Format("%04d:%02d:%02d %02d:%02d:%02d", time->Year, time->Month, time->Day, time->Hour,
              time->Minute, time->Second);
  return text;
}

}  // namespace picta
