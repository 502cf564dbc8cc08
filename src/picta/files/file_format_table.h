// The process-wide table that maps file-name extensions to candidate formats.
#pragma once

#include <span>
#include <string_view>

#include <picta/image/bitmap.h>

namespace picta {

// The text after the last '.' at position 1 or later; empty when there is none.
std::u16string_view FileExtension(std::u16string_view fileName);

// The table's rows in their final order; built once, on first use, by whichever thread asks.
std::span<const ZoBitmap::ZoFileFormatSupport> FileFormatTable();

// The file name as a view, or empty when it is null or kMaxFileNameLength characters or more.
std::u16string_view BoundedFileName(const char16_t* fileName);

}  // namespace picta
