/// @file
/// Conversion between narrow (UTF-8) and wide (UTF-16) text. File names and texts reach the
/// library as UTF-16; a caller holding a UTF-8 path (as Linux paths and `argv` are) turns it
/// into the library's wide text with WideCopy. Invalid UTF-8 bytes become U+FFFD and lone
/// surrogates become '?', so a name that holds either does not survive the round trip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The core runtime: strings and text conversion, the diagnostics sink, and the services that
/// the rest of the library stands on.
namespace basalt {

/// @{
/// Converts null-terminated UTF-8 text to UTF-16 (ToWide) or UTF-16 to UTF-8 (ToNarrow).
/// With pooled true the result belongs to the pool of its direction and stays valid until 250
/// further pooled conversions in that direction, by any thread; with pooled false the caller
/// frees it with delete[]. Null text gives null. Callers that keep a result should prefer
/// WideCopy and NarrowCopyOf.
char16_t* ToWide(const char* text, bool pooled);
char* ToNarrow(const char16_t* text, bool pooled);
/// @}

/// UTF-8 text as UTF-16, in a string the caller owns: the way to turn a UTF-8 path into a
/// file name for Load, Save and the other calls that take wide names. Never throws but for
/// memory (std::bad_alloc).
std::u16string WideCopy(std::string_view text);
/// UTF-16 text as UTF-8, in a string the caller owns: the way back, for printing a wide name
/// or text.
std::string NarrowCopyOf(std::u16string_view text);

/// Text stored as little-endian UTF-16 code units (as EXIF's Windows text tags hold it): the
/// units of size bytes up to the first zero unit; an odd last byte is no unit, and null bytes
/// give empty text.
std::u16string Utf16LittleEndianText(const std::uint8_t* bytes, std::size_t size);
/// The text as little-endian UTF-16 code units followed by one zero unit.
std::vector<std::uint8_t> Utf16LittleEndianBytes(std::u16string_view text);

}  // namespace basalt
