// SaveOrientation: a JPEG file turned by quarter turns on its DCT coefficients (TurboJPEG's
// lossless transform, which copies every marker), replacing the file only when it worked.
#include <turbojpeg.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <picta/core/native_file_name.h>
#include <picta/files/file_rewrite.h>
#include <picta/image/bitmap.h>
#include <picta/platform/gdiplus/decoded_image.h>
#include <picta/platform/gdiplus/jpeg_limits.h>

namespace picta {
namespace {

struct DestroyTransformer {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct FreeBuffer {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

std::optional<int> TransformFor(std::int32_t degrees) {
  switch (degrees) {
    case 90:
      return TJXOP_ROT90;
    case 180:
      return TJXOP_ROT180;
    case 270:
      return TJXOP_ROT270;
    default:
      return std::nullopt;
  }
}

// The rotated file into replacement; false when the source does not transform cleanly.
bool WriteRotated(std::span<const std::uint8_t> source, int operation,
                  ZoFileReplacement& replacement) {
  const std::unique_ptr<void, DestroyTransformer> transformer(tjInitTransform());
  if (!transformer || source.empty()) return false;
  int width = 0, height = 0, subsampling = 0, colourSpace = 0;
  if (tjDecompressHeader3(transformer.get(), source.data(), source.size(), &width, &height,
                          &subsampling, &colourSpace) != 0 ||
      !gdiplus::detail::InputCanFill(static_cast<std::uint64_t>(width),
                                     static_cast<std::uint64_t>(height), source.size(),
                                     gdiplus::detail::kMaxJpegPixelsPerByte)) {
    return false;
  }
  tjtransform transform{};
  transform.op = operation;
  unsigned char* rotated = nullptr;
  unsigned long rotatedSize = 0;
  const int result = tjTransform(transformer.get(), source.data(), source.size(), 1, &rotated,
                                 &rotatedSize, &transform, TJFLAG_LIMITSCANS);
  const std::unique_ptr<unsigned char, FreeBuffer> output(rotated);
  // A warning (corrupt data) is a failure too: the file is not replaced by a damaged image.
  if (result != 0) {
    std::fprintf(stderr, "%s\n", tjGetErrorStr2(transformer.get()));
    return false;
  }
  return replacement.Write(output.get(), rotatedSize);
}

}  // namespace

bool ZoBitmap::SaveOrientation(const char16_t* fileName, std::int32_t degrees) const {
  if (degrees == 0) return true;
  const std::optional<int> operation = TransformFor(degrees);
  if (!operation) return false;
  if (Width % 2 != 0 || Height % 2 != 0) return false;
  if (FileFormat(fileName, 0) != FILE_FORMAT_JPG) return false;
  const std::optional<std::string> native = basalt::NativeFileName(fileName);
  if (!native) return false;
  try {
    return RewriteFile(*native, [&](std::span<const std::uint8_t> source,
                                    ZoFileReplacement& replacement) {
      return WriteRotated(source, *operation, replacement);
    });
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace picta
