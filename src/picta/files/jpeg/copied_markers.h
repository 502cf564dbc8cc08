// Every APPn and COM marker of a JPEG carried into its losslessly transformed copy.
#pragma once

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace picta {

// Before jpeg_read_header: the source keeps all of its APPn and COM markers whole.
void KeepAllMarkers(j_decompress_ptr source);

// After the destination's frame is set: a file that starts with an Exif block gets no JFIF
// header beside it, and when the frame's size differs from the source's, the Exif block
// records the new one.
void PrepareCopiedMarkers(j_decompress_ptr source, j_compress_ptr destination);

// After jpeg_write_coefficients: the kept markers in their order, except a JFIF or Adobe
// marker that the library already wrote from the copied parameters.
void WriteCopiedMarkers(j_decompress_ptr source, j_compress_ptr destination);

}  // namespace picta
