// GIF files through giflib: the first frame on its logical screen, with its transparent colour.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <picta/platform/gdiplus/decoded_image.h>

namespace gdiplus::detail {
namespace {

// The bytes of the whole file and the offset of the next one to hand out. ReadSource keeps
// position at or below bytes.size(), so the subtraction there cannot wrap.
struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

// The read callback giflib pulls its input through; UserData is the Source given to DGifOpen. Near
// the end it returns fewer bytes than asked: with 10 left and a count of 255 it copies 10, and
// giflib takes the short count as a read failure.
int ReadSource(GifFileType* gif, GifByteType* to, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(count < 0 ? 0 : count, source->bytes.size() - source->position);
  std::memcpy(to, source->bytes.data() + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Skips an extension's sub-blocks; keeps the transparent index of a graphic control block.
bool ReadExtension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  // block[0] is the sub-block's length and its data start at block[1], so the flags are block[1]
  // and the transparent index is block[4]; a shorter block is ignored. A later control block with
  // the flag clear sets the index back to -1.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    transparent = (block[1] & 1) != 0 ? block[4] : -1;
  }
  // The sub-blocks must be read up to the null block, or the next DGifGetRecordType would start in
  // the middle of this extension.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// An LZW code of at least 3 bits stands for at most 4096 pixels. A canvas larger than the
// data could fill is refused too, although the frame may be smaller.
constexpr std::uint64_t kPixelsPerByte = 8 * 4096 / 3;

bool ReadFrame(GifFileType* gif, int transparent, std::uint64_t file_bytes, DecodedImage& image) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 ||
      frame.Top < 0) {
    return false;
  }
  const std::int64_t right = std::int64_t{frame.Left} + frame.Width;
  const std::int64_t bottom = std::int64_t{frame.Top} + frame.Height;
  // A logical screen without a size takes the frame's far edge instead: Left 10 and Width 100 give
  // a canvas 110 wide.
  const std::int64_t width = gif->SWidth > 0 ? gif->SWidth : right;
  const std::int64_t height = gif->SHeight > 0 ? gif->SHeight : bottom;
  if (!InputCanFill(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                    file_bytes, kPixelsPerByte) ||
      !AllocatePixels(image, width, height)) {
    return false;
  }
  // Whatever the frame leaves uncovered is transparent.
  image.hasAlpha = transparent >= 0 || frame.Left > 0 || frame.Top > 0 || right < width ||
                   bottom < height;

  std::unique_ptr<GifPixelType[]> line(new (std::nothrow) GifPixelType[frame.Width]);
  if (!line) return false;
  // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
  // 6, then 1, 3, 5, 7, 9.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int step = frame.Interlace ? kStep[pass] : 1;
    for (int row = frame.Interlace ? kStart[pass] : 0; row < frame.Height; row += step) {
      if (DGifGetLine(gif, line.get(), frame.Width) == GIF_ERROR) return false;
      const std::int64_t y = std::int64_t{frame.Top} + row;
      // Rows below the canvas are still decoded, since lines come strictly in sequence and a later
      // interlace pass returns to rows inside it; hence no break.
      if (y >= height) continue;
      std::uint8_t* out = image.pixels.get() + (y * width + frame.Left) * 4;
      for (int x = 0; x < frame.Width && frame.Left + x < width; ++x, out += 4) {
        const int index = line[x];
        // With transparent at -1 no index matches, so every pixel is drawn.
        if (index == transparent) continue;
        // An index beyond the colour map leaves the colour bytes as allocated and only makes the
        // pixel opaque.
        if (index < colours->ColorCount) {
          const GifColorType& c = colours->Colors[index];
          out[0] = c.Blue, out[1] = c.Green, out[2] = c.Red;
        }
        out[3] = 255;
      }
    }
  }
  return true;
}

}  // namespace

// Walks the records up to the first image, collecting the transparent index from the extensions
// ahead of it. A file that ends before any image fails.
bool DecodeGif(std::span<const std::uint8_t> file, DecodedImage& image) {
  Source source{file};
  int error = 0;
  std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&source, ReadSource, &error));
  if (!gif) return false;
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return ReadFrame(gif.get(), transparent, file.size(), image);
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), transparent)) return false;
    } else {
      return false;
    }
  }
}

}  // namespace gdiplus::detail
