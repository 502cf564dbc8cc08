// The "YYYY:MM:DD HH:MM:SS" date texts of Exif tags, to and from FILETIME counts. The camera's
// clock reading is taken as it stands: no time-zone conversion either way.
#pragma once

#include <cstdint>
#include <optional>

#include <picta/core/string.h>

namespace picta {

// Sets timeTaken from a text of at least 19 characters, each field read by its position (the
// separators are not looked at); a shorter text or one that names no valid time leaves it.
void SetExifDate(std::uint64_t& timeTaken, const basalt::ZoString& text);

// The date text of a FILETIME count; empty when the count names no calendar time.
std::optional<basalt::ZoString> ExifDateText(std::uint64_t timeTaken);

}  // namespace picta
