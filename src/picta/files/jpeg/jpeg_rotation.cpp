// SaveOrientation: a JPEG file turned by quarter turns on its DCT coefficients, with every
// marker copied, replacing the file only when the whole turn worked.
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <picta/core/native_file_name.h>
#include <picta/files/file_rewrite.h>
#include <picta/files/jpeg/coefficient_turn.h>
#include <picta/files/jpeg/copied_markers.h>
#include <picta/files/jpeg/jpeg_error.h>
#include <picta/files/jpeg/replacement_destination.h>
#include <picta/files/jpeg/scan_limit.h>
#include <picta/image/bitmap.h>
#include <picta/platform/gdiplus/decoded_image.h>
#include <picta/platform/gdiplus/jpeg_limits.h>

namespace picta {
namespace {

std::optional<Turn> TurnFor(std::int32_t degrees) {
  switch (degrees) {
    case 90:
      return Turn::Quarter;
    case 180:
      return Turn::Half;
    case 270:
      return Turn::ThreeQuarters;
    default:
      return std::nullopt;
  }
}

// The two library objects of one turn, destroyed whichever way the turn ends.
struct TurnObjects {
  jpeg_decompress_struct Source{};
  jpeg_compress_struct Destination{};
  JpegErrorManager SourceError{};
  JpegErrorManager DestinationError{};
  jpeg_progress_mgr Progress{};

  TurnObjects() = default;
  TurnObjects(const TurnObjects&) = delete;
  TurnObjects& operator=(const TurnObjects&) = delete;
  ~TurnObjects() {
    jpeg_destroy_compress(&Destination);
    jpeg_destroy_decompress(&Source);
  }
};

// libjpeg leaves through longjmp: this frame holds nothing that needs a destructor.
bool TurnFile(TurnObjects& objects, std::span<const std::uint8_t> file, Turn turn,
              ReplacementDestination& output) {
  j_decompress_ptr source = &objects.Source;
  j_compress_ptr destination = &objects.Destination;
  UseJumpingErrors(reinterpret_cast<j_common_ptr>(source), objects.SourceError);
  UseJumpingErrors(reinterpret_cast<j_common_ptr>(destination), objects.DestinationError);
  if (setjmp(objects.SourceError.Jump)) return false;
  if (setjmp(objects.DestinationError.Jump)) return false;
  jpeg_create_decompress(source);
  jpeg_create_compress(destination);
  // With no limit here, the JPEGMEM variable restricts nothing: the whole image's coefficients
  // stay in memory, and there is no backing store to spill them to.
  source->mem->max_memory_to_use = 0;
  destination->mem->max_memory_to_use = 0;
  LimitScans(source, objects.Progress);
  jpeg_mem_src(source, file.data(), static_cast<unsigned long>(file.size()));
  KeepAllMarkers(source);
  jpeg_read_header(source, TRUE);
  // A tiny file declaring a huge image is refused before the library builds its arrays.
  if (!gdiplus::detail::InputCanFill(source->image_width, source->image_height, file.size(),
                                     gdiplus::detail::kMaxJpegPixelsPerByte)) {
    return false;
  }
  jvirt_barray_ptr* turned = RequestTurnedArrays(source, turn);
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(source);
  jpeg_copy_critical_parameters(source, destination);
  TurnFrame(destination, turn);
  PrepareCopiedMarkers(source, destination);
  UseReplacementDestination(destination, output);
  jpeg_write_coefficients(destination, turned);
  WriteCopiedMarkers(source, destination);
  // The coefficients are written out by jpeg_finish_compress, so they may be filled in here.
  TurnCoefficients(source, coefficients, turned, turn);
  jpeg_finish_compress(destination);
  jpeg_finish_decompress(source);
  // A warning (corrupt data) is a failure too: the file is not replaced by a damaged image.
  return source->err->num_warnings == 0 && destination->err->num_warnings == 0;
}

bool WriteRotated(std::span<const std::uint8_t> source, Turn turn,
                  basalt::ZoFileReplacement& replacement) {
  if (source.size() > ULONG_MAX) return false;
  std::vector<JOCTET> buffer(kReplacementBufferBytes);
  ReplacementDestination output{{}, &replacement, buffer.data(), buffer.size()};
  TurnObjects objects;
  return TurnFile(objects, source, turn, output);
}

}  // namespace

bool ZoBitmap::SaveOrientation(const char16_t* fileName, std::int32_t degrees) const {
  if (degrees == 0) return true;
  const std::optional<Turn> turn = TurnFor(degrees);
  if (!turn) return false;
  if (Width % 2 != 0 || Height % 2 != 0) return false;
  if (FileFormat(fileName, 0) != FILE_FORMAT_JPG) return false;
  const std::optional<std::string> native = basalt::NativeFileName(fileName);
  if (!native) return false;
  try {
    return RewriteFile(*native, [&](std::span<const std::uint8_t> source,
                                    basalt::ZoFileReplacement& replacement) {
      return WriteRotated(source, *turn, replacement);
    });
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace picta
