// TIFF files: the common layouts sample by sample, the rest through libtiff's RGBA interface;
// either way the picture comes out as displayed, whatever its orientation.
#include <picta/core/native_file_name.h>
#include <picta/files/tiff/tiff_handle.h>
#include <picta/files/tiff/tiff_sample_reader.h>
#include <picta/files/tiff/tiff_size_guard.h>
#include <picta/image/bitmap.h>
#include <picta/platform/os/file_descriptor.h>

namespace picta {
namespace {

// libtiff's RGBA interface multiplies unassociated alpha into the colour; the bitmap holds
// straight colour.
void StraightenColour(std::uint8_t* pixels, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i, pixels += 4) {
    const std::uint32_t alpha = pixels[3];
    if (alpha == 0 || alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t value = (pixels[c] * 255u + alpha / 2) / alpha;
      pixels[c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
    }
  }
}

bool HasUnassociatedAlpha(TIFF* tiff) {
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count > 0 &&
         kinds != nullptr && kinds[0] == EXTRASAMPLE_UNASSALPHA;
}

// The file's orientation, 1 (top row first, left column first) where it names none we know.
std::uint16_t OrientationOf(TIFF* tiff) {
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  return orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT
             ? orientation
             : ORIENTATION_TOPLEFT;
}

// Turns the rows as stored into the picture as displayed. From 5 on, stored rows are columns.
bool Orient(ZoBitmap& bitmap, std::uint16_t orientation) {
  switch (orientation) {
    case ORIENTATION_TOPRIGHT:
      return bitmap.Mirror();
    case ORIENTATION_BOTRIGHT:
      return bitmap.Flip() && bitmap.Mirror();
    case ORIENTATION_BOTLEFT:
      return bitmap.Flip();
    case ORIENTATION_LEFTTOP:
      return bitmap.RotateClockwise() && bitmap.Mirror();
    case ORIENTATION_RIGHTTOP:
      return bitmap.RotateClockwise();
    case ORIENTATION_RIGHTBOT:
      return bitmap.RotateClockwise() && bitmap.Flip();
    case ORIENTATION_LEFTBOT:
      return bitmap.RotateAntiClockwise();
    default:
      return true;
  }
}

// The stored rows into the bitmap's block, top stored row first.
bool ReadStoredRows(TIFF* tiff, ZoBitmap& bitmap, std::uint32_t width, std::uint32_t height,
                    std::uint16_t orientation) {
  TiffSampleLayout layout;
  if (CommonSampleLayout(tiff, layout)) {
    return ReadSamples(tiff, layout, width, height, bitmap.Pixels);
  }
  // Asked for the file's own orientation, the RGBA interface leaves the rows as stored. It reads
  // on past a strip or tile it cannot decode, whose rows hold what it made of them.
  if (TIFFReadRGBAImageOriented(tiff, width, height,
                                reinterpret_cast<std::uint32_t*>(bitmap.Pixels), orientation,
                                0) != 1) {
    return false;
  }
  if (HasUnassociatedAlpha(tiff)) StraightenColour(bitmap.Pixels, std::uint64_t{width} * height);
  return true;
}

bool LoadOpened(TIFF* tiff, ZoBitmap& bitmap, std::uint64_t fileSize) {
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      !DeclaredImageFits(tiff, fileSize) ||
      !bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, static_cast<std::int32_t>(width),
                     static_cast<std::int32_t>(height), 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true)) {
    return false;
  }
  const std::uint16_t orientation = OrientationOf(tiff);
  if (!ReadStoredRows(tiff, bitmap, width, height, orientation) || !Orient(bitmap, orientation)) {
    bitmap.Destroy();
    return false;
  }
  bitmap.LoadedUsingAlpha = true;
  return true;
}

}  // namespace

bool ZoBitmap::LoadTIFF(const char16_t* fileName, bool) {
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  if (!path) return false;
  const int descriptor =
      os::OpenRegularFile(path->c_str(), os::FileAccess::Read, os::FileCreation::MustExist, {});
  if (descriptor < 0) return false;
  const std::optional<std::uint64_t> size = os::DescriptorSize(descriptor);
  TIFF* tiff = nullptr;
  if (size) {
    // "m": read, not mapped, so that a file cut short while it is read gives an error, not a
    // fault. Once opened, the descriptor is the handle's, closed by TIFFClose.
    tiff = OpenQuietly([&](TIFFOpenOptions* options) {
      return TIFFFdOpenExt(descriptor, path->c_str(), "rm", options);
    });
  }
  if (tiff == nullptr) {
    os::CloseDescriptor(descriptor);
    return false;
  }
  const bool loaded = LoadOpened(tiff, *this, *size);
  TIFFClose(tiff);
  return loaded;
}

}  // namespace picta
