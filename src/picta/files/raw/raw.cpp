// Camera RAW files developed by LibRaw with the bitmap's settings, or their embedded previews.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <picta/core/checked_arithmetic.h>
#include <picta/core/core_allocator.h>
#include <picta/core/file_functions.h>
#include <picta/core/file_handle.h>
#include <picta/files/raw/raw_image.h>
#include <picta/files/raw/raw_threads.h>
#include <picta/files/raw/tiff_directories.h>
#include <picta/files/jpeg/temporary_jpeg.h>

namespace picta {
namespace {

// In pixels. At 8 bytes a pixel this many half-float pixels take 200 MB; larger pictures are made
// with 4 bytes a pixel.
constexpr std::uint64_t kLargestHalfFloatImage = 25000000;
constexpr std::uint32_t kReadChunk = 1u << 30;
// No camera codec packs more pixels than this into one byte of file; a file that declares more
// is not what it claims, and LibRaw would allocate for the claim before reading a pixel.
constexpr std::uint64_t kMostPixelsPerByte = 64;
// The FILETIME epoch is 1601, the Unix epoch 1970; this is the distance between them.
constexpr std::int64_t kUnixEpochInFileTimeSeconds = 11644473600;
constexpr std::uint64_t kTicksPerSecond = 10000000;

struct CoreFree {
  void operator()(void* block) const { core_free(block); }
};
using Block = std::unique_ptr<std::uint8_t, CoreFree>;

// The image comes from LibRaw's allocator, so it must go back through LibRaw.
struct ClearThumbnail {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// Frees what LibRaw holds before the decoder goes.
struct RecycleDecoder {
  void operator()(ZoRawImage* decoder) const {
    decoder->recycle();
    delete decoder;
  }
};

// These replace LibRaw's default handlers, which print to stderr. Failures still reach the callers
// through the return codes.
void IgnoreDataError(void*, const char*, const int) {}
void IgnoreMemoryError(void*, const char*, const char*) {}

// The whole file in one block; empty when it cannot be read.
Block ReadWholeFile(const char16_t* fileName, std::uint64_t& size) {
  basalt::ZoFileHandle file;
  if (!file.Open(fileName, basalt::FILE_MODE_READ, false, 0)) return nullptr;
  const std::int64_t length = basalt::FileSize(file);
  // An empty file counts as unreadable, so a non-null block holds at least one byte.
  if (length <= 0) return nullptr;
  size = static_cast<std::uint64_t>(length);
  Block block(static_cast<std::uint8_t*>(core_malloc(size, 16)));
  if (!block) return nullptr;
  for (std::uint64_t done = 0; done < size;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(size - done, kReadChunk));
    if (!basalt::ReadData(file, block.get() + done, n)) return nullptr;
    done += n;
  }
  return block;
}

// A 1,000-byte file may declare up to 64,000 pixels. When the product overflows 64 bits, no pixel
// count can exceed it, so the claim passes.
bool Plausible(std::uint64_t pixels, std::uint64_t fileSize) {
  const auto budget = basalt::CheckedMultiply(fileSize, kMostPixelsPerByte);
  return !budget || pixels <= *budget;
}

ZoEXIFProperties::ZoColourSpace ColourSpaceOf(int outputColour) {
  return outputColour == 1   ? ZoEXIFProperties::COLOUR_SPACE_SRGB
         : outputColour == 2 ? ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB
                             : ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED;
}

// A text field of LibRaw's, which need not end within its array.
template <std::size_t N>
basalt::ZoString Text(const char (&field)[N]) {
  return basalt::ZoString(std::string(field, strnlen(field, N)));
}

// Seconds since 1970 as a FILETIME; empty for 0 and for times a FILETIME cannot hold.
std::optional<std::uint64_t> FileTimeOf(std::int64_t timestamp) {
  if (timestamp == 0 || timestamp < -kUnixEpochInFileTimeSeconds) return std::nullopt;
  // Exact in unsigned arithmetic: the sum lies between 0 and 2^64.
  const std::uint64_t seconds = static_cast<std::uint64_t>(timestamp) +
                                static_cast<std::uint64_t>(kUnixEpochInFileTimeSeconds);
  // Timestamp 1 gives 11644473601 seconds, or 116444736010000000 ticks; a product beyond 64 bits
  // gives empty.
  return basalt::CheckedMultiply(seconds, kTicksPerSecond);
}

// Casting a float outside the int range is undefined, so the value is clamped first. The upper
// bound is the largest float below 2^31, since 2^31 - 1 itself would round up to 2^31. NaN becomes
// -1.
std::int32_t TruncatedIso(float iso) {
  if (std::isnan(iso)) return -1;
  return static_cast<std::int32_t>(std::clamp(iso, -2147483648.0f, 2147483520.0f));
}

// Unpacks and develops the picture, copies it into the bitmap, then exposes it and fills the EXIF
// record. The order is fixed: the plausibility check precedes unpack, which allocates for the
// declared size, and the parameters must be set before dcraw_process uses them.
bool Develop(ZoBitmap& bitmap, ZoRawImage& decoder, std::uint64_t fileSize) {
  const libraw_image_sizes_t& sizes = decoder.imgdata.sizes;
  if (!Plausible(std::uint64_t{sizes.raw_width} * sizes.raw_height, fileSize) ||
      decoder.unpack() != LIBRAW_SUCCESS) {
    return false;
  }
  SetOutputParameters(bitmap.RawDevelopmentSettings, decoder.imgdata.params);
  if (decoder.dcraw_process() != LIBRAW_SUCCESS) return false;

  // Read only now, because processing can change the size; sizes is a reference and shows the new
  // values.
  std::int32_t width = sizes.width, height = sizes.height;
  // Bit 4 of flip swaps the axes: with flip 6, a 6000 x 4000 picture becomes 4000 x 6000.
  // CopyToBitmap makes the same swap and refuses a bitmap of another size.
  if ((sizes.flip & 4) != 0) std::swap(width, height);
  // 6000 x 4000 is 24 million pixels and stays half-float; 6200 x 4100 is 25.42 million and
  // becomes 8-bit.
  const bool eightBit = std::uint64_t(width) * std::uint64_t(height) > kLargestHalfFloatImage;
  const bool created =
      eightBit ? bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height, 0xFF0000, 0xFF00,
                              0xFF, 0xFF000000)
               : bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, width, height);
  if (!created) return false;
  // A copy that fails would leave a black picture standing for the photo.
  if (decoder.CopyToBitmap(bitmap.Pixels, bitmap.Width, bitmap.Height, eightBit) == 0) {
    bitmap.Destroy();
    return false;
  }
  const ZoBitmap::ZoExposureMethod method = bitmap.RawDevelopmentSettings.ExposureMethod;
  // Other exposure methods leave the developed pixels as they were copied.
  if (method == ZoBitmap::EXPOSURE_NORMALISE || method == ZoBitmap::EXPOSURE_PHOTORECEPTOR_PHYSIOLOGY ||
      method == ZoBitmap::EXPOSURE_NON_LINEAR_MASK) {
    bitmap.Expose(method, bitmap.RawDevelopmentSettings.ExposureBrightness, 0.0f, 0.0f, 0.0f,
                  true, ZoBitmap::PIXEL_FORMAT_UNKNOWN);
  }

  ZoEXIFProperties& exif = bitmap.EXIFRecord;
  const libraw_imgother_t& other = decoder.imgdata.other;
  // Without a usable timestamp, TimeTaken keeps its earlier value; the empty make and model below
  // are skipped likewise.
  if (const auto taken = FileTimeOf(static_cast<std::int64_t>(other.timestamp))) {
    exif.TimeTaken = *taken;
  }
  const basalt::ZoString make = Text(decoder.imgdata.idata.make);
  const basalt::ZoString model = Text(decoder.imgdata.idata.model);
  if (!make.empty()) exif.CameraMake = make;
  if (!model.empty()) exif.CameraModel = model;
  exif.Width = bitmap.Width;
  exif.Height = bitmap.Height;
  exif.ApertureFNumber = other.aperture;
  exif.FocalLength = other.focal_len;
  exif.ISO = TruncatedIso(other.iso_speed);
  exif.ExposureTime = other.shutter;
  exif.FlashUsed = decoder.imgdata.color.flash_used != 0.0f ? 1 : 0;
  exif.ColourSpace = ColourSpaceOf(decoder.imgdata.params.output_color);
  return bitmap.IsValid();
}

// Loads the embedded preview, which LibRaw hands over either as raw samples or as a complete JPEG
// stream; other types are refused.
bool LoadThumbnail(ZoBitmap& bitmap, ZoRawImage& decoder, std::uint64_t fileSize) {
  const libraw_thumbnail_t& declared = decoder.imgdata.thumbnail;
  // The declared sizes are checked before unpack_thumb allocates for them.
  if (declared.tlength > fileSize ||
      !Plausible(std::uint64_t{declared.twidth} * declared.theight, fileSize) ||
      decoder.unpack_thumb() != LIBRAW_SUCCESS) {
    return false;
  }
  int error = 0;
  const std::unique_ptr<libraw_processed_image_t, ClearThumbnail> thumb(
      decoder.dcraw_make_mem_thumb(&error));
  if (error != LIBRAW_SUCCESS || !thumb) return false;

  if (thumb->type == LIBRAW_IMAGE_BITMAP) {
    const std::int32_t width = thumb->width, height = thumb->height, colours = thumb->colors;
    // The loop below steps through the samples with no further bounds check, so the data must have
    // exactly the product's length: 160 x 120 with 3 colours needs 57,600 bytes.
    if (thumb->bits != 8 ||
        std::uint64_t(width) * std::uint64_t(height) * std::uint64_t(colours) != thumb->data_size ||
        !bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, width, height, 0xFF0000, 0xFF00, 0xFF,
                       0xFF000000)) {
      return false;
    }
    const std::uint8_t* sample = thumb->data;
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x, sample += colours) {
        // White stays for colour counts other than 1, 3 and 4.
        ZoBitmap::ZoRGBA colour(255, 255, 255, 255);
        if (colours == 1) {
          colour = ZoBitmap::ZoRGBA(sample[0], sample[0], sample[0], 255);
        } else if (colours == 3) {
          colour = ZoBitmap::ZoRGBA(sample[0], sample[1], sample[2], 255);
        } else if (colours == 4) {
          colour = ZoBitmap::ZoRGBA(sample[0], sample[1], sample[2], sample[3]);
        }
        bitmap.Pixel(x, y, colour);
      }
    }
    return true;
  }
  if (thumb->type != LIBRAW_IMAGE_JPEG) return false;

  // The callback writes the JPEG bytes unchanged to the path it is given; thumb is captured by
  // reference and lives until the load returns.
  return LoadThroughTemporaryJpeg(bitmap, [&thumb](const char* twin) {
    basalt::ZoFileHandle out;
    return out.OpenNative(twin, basalt::FILE_MODE_WRITE, false, 0) &&
           basalt::WriteData(out, thumb->data, thumb->data_size);
  });
}

}  // namespace

// Reads the file into memory, checks its TIFF directories and opens it in LibRaw, then loads
// either the preview or the full picture.
bool ZoBitmap::LoadRAW(const char16_t* fileName, bool thumbnail) {
  if (!basalt::FileExists(fileName)) return false;
  std::uint64_t size = 0;
  // LibRaw reads from this buffer without copying it, so the block is declared before the decoder
  // and is freed after it.
  const Block file = ReadWholeFile(fileName, size);
  if (!file) return false;
  // Must come before open_buffer, where LibRaw parses the directories itself.
  if (!TiffDirectoriesFit({file.get(), static_cast<std::size_t>(size)})) return false;
  std::unique_ptr<ZoRawImage, RecycleDecoder> decoder(new (std::nothrow) ZoRawImage());
  if (!decoder) return false;
  decoder->set_dataerror_handler(IgnoreDataError, nullptr);
  decoder->set_memerror_handler(IgnoreMemoryError, nullptr);
  // Lives to the end of the function, so it covers unpacking and processing as well as opening.
  const RawThreadBudget threads;
  if (decoder->open_buffer(file.get(), static_cast<std::size_t>(size)) != LIBRAW_SUCCESS) {
    return false;
  }
  return thumbnail ? LoadThumbnail(*this, *decoder, size) : Develop(*this, *decoder, size);
}

}  // namespace picta
