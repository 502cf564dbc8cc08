/*
 * Swallows libtiff's messages: returning 1 keeps its global handlers from running.
 */
#include <picta/files/tiff/tiff_handle.h>

namespace picta {

int DropTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace picta
