// The bound on the scans of a file that the libjpeg roads read.
#pragma once

#include <picta/files/jpeg/jpeg_error.h>

namespace picta {

// Installs progress as the object's monitor, which ends the reading through the object's
// JpegErrorManager jump point once the file holds more scans than a real one does.
void LimitScans(j_decompress_ptr cinfo, jpeg_progress_mgr& progress);

}  // namespace picta
