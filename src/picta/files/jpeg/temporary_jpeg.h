// The temporary JPEG file through which the thumbnail readers hand a preview to Load.
#pragma once

#include <functional>

#include <picta/image/bitmap.h>

namespace picta {

// Reserves a "Velmora-" name in the temporary folder, creates its twin with the extension jpg,
// lets write fill the twin (given by its 8-bit name) and loads the twin into bitmap through Load
// without a thumbnail request. Both files are gone afterwards. A twin name that is taken, or
// that would not fit 260 characters, fails without that file being touched.
bool LoadThroughTemporaryJpeg(ZoBitmap& bitmap, const std::function<bool(const char* twin)>& write);

}  // namespace picta
