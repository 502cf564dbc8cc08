/*
 * Carries the source's APPn and COM markers to the destination through the list that libjpeg keeps
 * on the source object. KeepAllMarkers has to run before the header is read, since reading fills
 * that list. PrepareCopiedMarkers may then clear write_JFIF_header and patch the Exif bytes inside
 * the list, and WriteCopiedMarkers depends on both results.
 */
#include <picta/files/jpeg/copied_markers.h>

#include <cstring>
#include <span>

#include <picta/files/jpeg/exif_image_size.h>

namespace picta {
namespace {

constexpr unsigned int kMarkerLimit = 0xFFFF;
constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp14 = JPEG_APP0 + 14;
constexpr char kExifHeader[] = "Exif\0";  // six bytes: the literal's end is the second zero
constexpr std::size_t kExifHeaderBytes = 6;

// The length is tested before memcmp, so a marker shorter than the text is never read past its
// end.
bool Starts(jpeg_saved_marker_ptr marker, int code, const char* text, std::size_t bytes) {
  return marker->marker == code && marker->data_length >= bytes &&
         std::memcmp(marker->data, text, bytes) == 0;
}

}  // namespace

void KeepAllMarkers(j_decompress_ptr source) {
  jpeg_save_markers(source, JPEG_COM, kMarkerLimit);
  for (int n = 0; n < 16; ++n) jpeg_save_markers(source, JPEG_APP0 + n, kMarkerLimit);
}

void PrepareCopiedMarkers(j_decompress_ptr source, j_compress_ptr destination) {
  jpeg_saved_marker_ptr first = source->marker_list;
  if (first == nullptr || !Starts(first, kApp1, kExifHeader, kExifHeaderBytes)) return;
  // Must be cleared before jpeg_write_coefficients, which writes the JFIF header at once.
  // WriteCopiedMarkers then copies a JFIF marker from the list like any other.
  destination->write_JFIF_header = FALSE;
  if (destination->image_width != source->image_width ||
      destination->image_height != source->image_height) {
    SetExifImageSize(std::span(first->data, first->data_length).subspan(kExifHeaderBytes),
                     destination->image_width, destination->image_height);
  }
}

void WriteCopiedMarkers(j_decompress_ptr source, j_compress_ptr destination) {
  for (jpeg_saved_marker_ptr marker = source->marker_list; marker != nullptr;
       marker = marker->next) {
    // "JFIF" and "Adobe" with the zero that follows the first.
    if (destination->write_JFIF_header && Starts(marker, JPEG_APP0, "JFIF", 5)) continue;
    if (destination->write_Adobe_marker && Starts(marker, kApp14, "Adobe", 5)) continue;
    jpeg_write_marker(destination, marker->marker, marker->data, marker->data_length);
  }
}

}  // namespace picta
