// Our stand-in for the platform's image decoder: BMP, GIF, PNG and JPEG files decoded to 32-bit
// B,G,R,A with straight alpha, top-down, with thumbnails and the files' Exif tags as property
// items. Paths are native (UTF-8). Nothing here throws.
#pragma once

#include <cstdint>

namespace gdiplus {

enum Status : std::int32_t {
  Ok = 0,
  GenericError = 1,
  OutOfMemory = 2,
  InvalidParameter = 3,
  FileNotFound = 4,
  UnknownImageFormat = 5,
  WrongState = 6,
};

using PixelFormat = std::uint32_t;
inline constexpr PixelFormat PixelFormat16bppARGB1555 = 0x61007;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x21808;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x26200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0xE200B;
inline constexpr PixelFormat PixelFormat64bppARGB = 0x34400D;
inline constexpr PixelFormat PixelFormat64bppPARGB = 0x1C400E;

enum ImageLockMode : std::uint32_t {
  ImageLockModeRead = 1,
  ImageLockModeWrite = 2,
  ImageLockModeUserInputBuf = 4,
};

// Value types of property items; they are the TIFF field types.
enum PropertyTagType : std::uint16_t {
  PropertyTagTypeByte = 1,
  PropertyTagTypeASCII = 2,
  PropertyTagTypeShort = 3,
  PropertyTagTypeLong = 4,
  PropertyTagTypeRational = 5,
  PropertyTagTypeUndefined = 7,
  PropertyTagTypeSLONG = 9,
  PropertyTagTypeSRational = 10,
};

inline constexpr std::uint32_t PropertyTagICCProfile = 0x8773;

struct Rect {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

struct BitmapData {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::int32_t Stride = 0;
  PixelFormat Format = 0;
  void* Scan0 = nullptr;
  std::uintptr_t Reserved = 0;
};

// One tag of the file; values are little-endian, components one after another.
struct PropertyItem {
  std::uint32_t id = 0;
  std::uint32_t length = 0;
  std::uint16_t type = 0;
  void* value = nullptr;
};

struct StartupInput {
  std::uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  bool SuppressBackgroundThread = false;
  bool SuppressExternalCodecs = false;
};

class Image;

// A caller's block for the decoded pixels, so that they need no second copy: Provide returns
// width * height * 4 bytes with rows of width * 4 bytes, zero-filled when clear is set (every
// byte is written otherwise), or null to refuse. The block must outlive the image.
struct PixelTarget {
  void* (*Provide)(void* context, std::uint32_t width, std::uint32_t height, bool clear) = nullptr;
  void* Context = nullptr;
};

// Must succeed once before any image is created; later calls only hand out the token again.
Status Startup(std::uintptr_t* token, const StartupInput* input, void* output);

// Decodes the whole file. The ICM variant converts pixels that carry an embedded RGB or grey
// ICC profile to sRGB. The Exif orientation is never applied.
Status CreateBitmapFromFile(const char* path, Image** image);
Status CreateBitmapFromFileICM(const char* path, Image** image);
// As CreateBitmapFromFileICM, but the pixels are decoded into target's block, which then holds
// them; when this fails the block's content is undefined.
Status CreateBitmapFromFileICMInto(const char* path, const PixelTarget& target, Image** image);

Status GetImageWidth(Image* image, std::uint32_t* width);
Status GetImageHeight(Image* image, std::uint32_t* height);
// PixelFormat32bppARGB when the file carries transparency, PixelFormat24bppRGB otherwise.
Status GetImagePixelFormat(Image* image, PixelFormat* format);
// A new image scaled to exactly width x height (both at least 1); it has no property items.
Status GetImageThumbnail(Image* image, std::uint32_t width, std::uint32_t height,
                         Image** thumbnail);

// Only ImageLockModeRead | ImageLockModeUserInputBuf with PixelFormat32bppARGB: the caller's
// buffer at data->Scan0 with data->Stride receives the rectangle's pixels.
Status BitmapLockBits(Image* image, const Rect* rect, std::uint32_t flags, PixelFormat format,
                      BitmapData* data);
Status BitmapUnlockBits(Image* image, BitmapData* data);

// The items in one buffer: the records first, the values after them.
Status GetPropertySize(Image* image, std::uint32_t* totalBufferSize,
                       std::uint32_t* numProperties);
Status GetAllPropertyItems(Image* image, std::uint32_t totalBufferSize,
                           std::uint32_t numProperties, PropertyItem* allItems);

Status DisposeImage(Image* image);

// The image object's last failure; Ok is never recorded over a failure.
void RecordStatus(Image* image, Status status);
Status LastStatus(const Image* image);

}  // namespace gdiplus
