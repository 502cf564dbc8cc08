/*
 * Loads image files into heap-allocated Image objects and answers queries about them through
 * functions that return a Status. Startup has to succeed first, since loading gives WrongState
 * until then. A load reads the whole file into memory, picks a decoder by the leading bytes,
 * optionally converts the colours to sRGB and gathers the metadata as property items. The Image is
 * handed out only once all of that is done, and it lives until DisposeImage. Locking copies a
 * rectangle of its pixels into a buffer that the caller supplies.
 */
#include <picta/platform/gdiplus/gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>

#include <picta/platform/gdiplus/decoded_image.h>
#include <picta/platform/gdiplus/exif_properties.h>
#include <picta/platform/gdiplus/exiv2_setup.h>
#include <picta/platform/os/file_descriptor.h>
#include <picta/platform/os/file_system.h>

namespace gdiplus {

// Owns everything a load produced. The pixel block is the exception when a PixelTarget provided
// it: deleting the Image then leaves that block alone.
class Image {
 public:
  detail::DecodedImage pixels;
  std::vector<detail::Property> properties;
  // The last failure given to RecordStatus; a later Ok does not clear it.
  Status lastStatus = Ok;
  bool locked = false;
};

namespace detail {

bool AllocatePixels(DecodedImage& image, std::uint64_t width, std::uint64_t height, Fill fill) {
  // The sides are held to 32 bits first, so that the 64-bit product cannot wrap. The limit is
  // compared in pixels: kMaxPixelBytes / 4 is 1073741808, so 32768 x 32767 (1073709056) passes and
  // 32768 x 32768 (1073741824) is refused.
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX ||
      width * height >= kMaxPixelBytes / 4) {
    return false;
  }
  if (image.target != nullptr) {
    void* block = image.target->Provide(image.target->Context, static_cast<std::uint32_t>(width),
                                        static_cast<std::uint32_t>(height),
                                        fill == Fill::Cleared);
    // Assigning a whole pointer, not just resetting the address, also replaces the deleter, which
    // must not free the caller's block.
    image.pixels = {static_cast<std::uint8_t*>(block), FreeBlock{false}};
  } else {
    image.pixels.reset(static_cast<std::uint8_t*>(std::calloc(width * height, 4)));
  }
  if (!image.pixels) return false;
  // The sides are stored only once a block exists, so a failed allocation leaves them as they
  // were.
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  return true;
}

bool CopyBytes(std::vector<std::uint8_t>& to, const std::uint8_t* bytes, std::size_t count) {
  try {
    to.assign(bytes, bytes + count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace detail

namespace {

// Set by Startup once Exiv2 is ready, and checked by every load. Nothing here sets it back to
// false.
std::atomic<bool> started{false};

// Only regular files are read, and only as far as they reach when read.
Status ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
  const int descriptor = picta::os::OpenRegularFile(path, picta::os::FileAccess::Read,
                                                    picta::os::FileCreation::MustExist,
                                                    picta::os::FileHints{.Sequential = true});
  // The path is looked up again only to tell a missing file from one that exists but could not be
  // opened.
  if (descriptor < 0) {
    return picta::os::KindOfEntry(path) == picta::os::EntryKind::Missing ? FileNotFound
                                                                         : GenericError;
  }
  Status status = Ok;
  const std::optional<std::uint64_t> size = picta::os::DescriptorSize(descriptor);
  if (!size) {
    status = GenericError;
  } else if (*size >= detail::kMaxPixelBytes) {
    status = OutOfMemory;
  } else {
    // Caught here and not left to CreateBitmap's handler, because the descriptor still has to be
    // closed below.
    try {
      bytes.resize(static_cast<std::size_t>(*size));
      const picta::os::Transfer read =
          picta::os::ReadDescriptor(descriptor, bytes.data(), bytes.size());
      if (read.Failed) status = GenericError;
      // Keeps only what was really read: if the size was 1000 bytes but the read delivered 600,
      // the decoders see 600 bytes and no zero-filled tail.
      bytes.resize(static_cast<std::size_t>(read.Bytes));
    } catch (const std::bad_alloc&) {
      status = OutOfMemory;
    }
  }
  picta::os::CloseDescriptor(descriptor);
  return status;
}

enum class FileKind { Unknown, Bmp, Gif, Png, Jpeg };

// By content, as the file name's extension may lie.
FileKind Sniff(std::span<const std::uint8_t> file) {
  // The length is tested first, as comparing a shorter file would run past its end. An empty file
  // therefore matches no signature and ends as Unknown.
  const auto starts = [file](std::initializer_list<std::uint8_t> signature) {
    return file.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), file.begin());
  };
  if (starts({0xFF, 0xD8, 0xFF})) return FileKind::Jpeg;
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return FileKind::Png;
  // Four bytes cover both GIF87a and GIF89a.
  if (starts({'G', 'I', 'F', '8'})) return FileKind::Gif;
  if (starts({'B', 'M'})) return FileKind::Bmp;
  return FileKind::Unknown;
}

bool Decode(FileKind kind, std::span<const std::uint8_t> file, detail::DecodedImage& image) {
  switch (kind) {
    case FileKind::Bmp:
      return detail::DecodeBmp(file, image);
    case FileKind::Gif:
      return detail::DecodeGif(file, image);
    case FileKind::Png:
      return detail::DecodePng(file, image);
    case FileKind::Jpeg:
      return detail::DecodeJpeg(file, image);
    case FileKind::Unknown:
      break;
  }
  return false;
}

// The shared path of the three public loaders. A null target means that the pixels get a block of
// their own. The result pointer is cleared before any work, so each later failure leaves the
// caller with null, and the unique_ptr frees a half-built Image.
Status CreateBitmap(const char* path, bool colourManaged, const PixelTarget* target,
                    Image** image) {
  if (image == nullptr) return InvalidParameter;
  *image = nullptr;
  if (path == nullptr) return InvalidParameter;
  if (!started.load()) return WrongState;
  try {
    std::vector<std::uint8_t> file;
    const Status read = ReadWholeFile(path, file);
    if (read != Ok) return read;
    auto result = std::make_unique<Image>();
    detail::DecodedImage& decoded = result->pixels;
    decoded.target = target;
    const FileKind kind = Sniff(file);
    if (kind == FileKind::Unknown) return UnknownImageFormat;
    const bool decodedWhole = Decode(kind, file, decoded);
    // The target is the caller's and may not outlive this call.
    decoded.target = nullptr;
    if (!decodedWhole) return GenericError;
    if (colourManaged) detail::ConvertToSrgb(decoded);
    // BMP and GIF files carry no Exif block.
    if (kind == FileKind::Jpeg || kind == FileKind::Png) {
      result->properties = detail::ReadExifProperties(file);
    }
    // The colour conversion leaves the profile bytes in place, so the profile is reported as an
    // item even when the pixels have already been converted from it.
    if (!decoded.icc.empty()) {
      result->properties.push_back({PropertyTagICCProfile, PropertyTagTypeUndefined, decoded.icc});
    }
    *image = result.release();
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

// The items' records, then their values, without padding.
std::uint64_t PropertyBufferSize(const Image& image) {
  // Two items with values of 10 and 3 bytes need 2 * sizeof(PropertyItem) + 13 bytes.
  // GetAllPropertyItems lays out its buffer by the same sum, so the two must change together.
  std::uint64_t size = image.properties.size() * sizeof(PropertyItem);
  for (const detail::Property& p : image.properties) size += p.value.size();
  return size;
}

}  // namespace

Status Startup(std::uintptr_t* token, const StartupInput* input, void* output) {
  if (token == nullptr || input == nullptr || input->GdiplusVersion != 1 || output != nullptr) {
    return InvalidParameter;
  }
  try {
    SetUpExiv2();
  } catch (...) {
    return GenericError;
  }
  // Raised only after the set-up succeeded, so a thread that sees true can load at once.
  started.store(true);
  *token = 1;
  return Ok;
}

Status CreateBitmapFromFile(const char* path, Image** image) {
  return CreateBitmap(path, false, nullptr, image);
}

Status CreateBitmapFromFileICM(const char* path, Image** image) {
  return CreateBitmap(path, true, nullptr, image);
}

Status CreateBitmapFromFileICMInto(const char* path, const PixelTarget& target, Image** image) {
  // Refused here because AllocatePixels calls Provide without testing it.
  if (target.Provide == nullptr) return InvalidParameter;
  return CreateBitmap(path, true, &target, image);
}

Status GetImageWidth(Image* image, std::uint32_t* width) {
  if (image == nullptr || width == nullptr) return InvalidParameter;
  *width = image->pixels.width;
  return Ok;
}

Status GetImageHeight(Image* image, std::uint32_t* height) {
  if (image == nullptr || height == nullptr) return InvalidParameter;
  *height = image->pixels.height;
  return Ok;
}

Status GetImagePixelFormat(Image* image, PixelFormat* format) {
  // Tells whether the image has alpha, not how it is stored: the pixels take 4 bytes either way,
  // and BitmapLockBits accepts only the 32-bit format.
  if (image == nullptr || format == nullptr) return InvalidParameter;
  *format = image->pixels.hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  return Ok;
}

// The thumbnail is a separate Image without property items, to be disposed of on its own. Any
// failure to scale is reported as OutOfMemory.
Status GetImageThumbnail(Image* image, std::uint32_t width, std::uint32_t height,
                         Image** thumbnail) {
  if (image == nullptr || thumbnail == nullptr || width == 0 || height == 0) {
    return InvalidParameter;
  }
  *thumbnail = nullptr;
  auto result = std::unique_ptr<Image>(new (std::nothrow) Image);
  if (!result || !detail::ScaleImage(image->pixels, width, height, result->pixels)) {
    return OutOfMemory;
  }
  *thumbnail = result.release();
  return Ok;
}

Status BitmapLockBits(Image* image, const Rect* rect, std::uint32_t flags, PixelFormat format,
                      BitmapData* data) {
  if (image == nullptr || rect == nullptr || data == nullptr || data->Scan0 == nullptr) {
    return InvalidParameter;
  }
  // One combination is supported: reading, into the caller's own buffer, as 32-bit pixels.
  if (flags != (ImageLockModeRead | ImageLockModeUserInputBuf) || format != PixelFormat32bppARGB) {
    return InvalidParameter;
  }
  const detail::DecodedImage& pixels = image->pixels;
  // Summed in 64 bits, so that X = 2147483647 with Width = 1 gives 2147483648 and fails the bounds
  // test instead of overflowing.
  const std::int64_t right = std::int64_t{rect->X} + rect->Width;
  const std::int64_t bottom = std::int64_t{rect->Y} + rect->Height;
  const std::int64_t rowBytes = std::int64_t{rect->Width} * 4;
  if (rect->X < 0 || rect->Y < 0 || rect->Width <= 0 || rect->Height <= 0 ||
      right > pixels.width || bottom > pixels.height || data->Stride < rowBytes) {
    return InvalidParameter;
  }
  if (image->locked) return WrongState;
  auto* out = static_cast<std::uint8_t*>(data->Scan0);
  for (std::int32_t y = 0; y < rect->Height; ++y) {
    // Source rows are packed without padding. In an image 100 pixels wide, a rectangle at X = 10,
    // Y = 2 starts at byte (2 * 100 + 10) * 4 = 840. Only rowBytes are copied per row, so the rest
    // of each Stride in the caller's buffer keeps its content.
    const std::uint8_t* in =
        pixels.pixels.get() + ((std::uint64_t{std::uint32_t(rect->Y + y)} * pixels.width) + rect->X) * 4;
    std::memcpy(out + std::int64_t{y} * data->Stride, in, static_cast<std::size_t>(rowBytes));
  }
  data->Width = static_cast<std::uint32_t>(rect->Width);
  data->Height = static_cast<std::uint32_t>(rect->Height);
  data->Format = format;
  image->locked = true;
  return Ok;
}

// Only ends the lock. Nothing is copied back, so changes made in the caller's buffer do not reach
// the image.
Status BitmapUnlockBits(Image* image, BitmapData* data) {
  if (image == nullptr || data == nullptr) return InvalidParameter;
  if (!image->locked) return WrongState;
  image->locked = false;
  return Ok;
}

// Gives the two numbers that GetAllPropertyItems expects back unchanged.
Status GetPropertySize(Image* image, std::uint32_t* totalBufferSize,
                       std::uint32_t* numProperties) {
  if (image == nullptr || totalBufferSize == nullptr || numProperties == nullptr) {
    return InvalidParameter;
  }
  const std::uint64_t size = PropertyBufferSize(*image);
  // A total beyond 32 bits cannot be returned through the parameter, so it fails instead of being
  // cut short.
  if (size > UINT32_MAX) return OutOfMemory;
  *totalBufferSize = static_cast<std::uint32_t>(size);
  *numProperties = static_cast<std::uint32_t>(image->properties.size());
  return Ok;
}

// Both numbers must match exactly; a larger buffer size is refused too. The value pointers lead
// into the caller's buffer, so the items stay usable after the image is disposed of, for as long
// as that buffer lives.
Status GetAllPropertyItems(Image* image, std::uint32_t totalBufferSize,
                           std::uint32_t numProperties, PropertyItem* allItems) {
  if (image == nullptr || allItems == nullptr || numProperties != image->properties.size() ||
      totalBufferSize != PropertyBufferSize(*image)) {
    return InvalidParameter;
  }
  // Values begin right behind the last record and follow one another unaligned: after a 10-byte
  // value the next one starts at offset 10. Read wider components with a byte copy.
  auto* values = reinterpret_cast<std::uint8_t*>(allItems + numProperties);
  for (std::uint32_t i = 0; i < numProperties; ++i) {
    const detail::Property& p = image->properties[i];
    PropertyItem item;
    item.id = p.id;
    item.type = p.type;
    item.length = static_cast<std::uint32_t>(p.value.size());
    // An empty value gets a null pointer and takes no room.
    item.value = p.value.empty() ? nullptr : values;
    if (!p.value.empty()) std::memcpy(values, p.value.data(), p.value.size());
    values += p.value.size();
    allItems[i] = item;
  }
  return Ok;
}

Status DisposeImage(Image* image) {
  if (image == nullptr) return InvalidParameter;
  delete image;
  return Ok;
}

void RecordStatus(Image* image, Status status) {
  if (image != nullptr && status != Ok) image->lastStatus = status;
}

// Reading the status does not reset it.
Status LastStatus(const Image* image) { return image != nullptr ? image->lastStatus : InvalidParameter; }

}  // namespace gdiplus
