/*
 * Decodes contiguous grey or RGB TIFF samples into 8-bit R,G,B,A. CommonSampleLayout decides
 * whether the current directory qualifies and fills the layout; ReadSamples then takes that layout
 * and reads by tile or by strip. Both ways reuse one libtiff buffer, zero it before each decode
 * and hand its pixels to ConvertPixels. A strip or tile that fails to decode does not fail the
 * read.
 */
#include <picta/files/tiff/tiff_sample_reader.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace picta {
namespace {

// The first extra sample is alpha when declared so; an unspecified one after three colours
// counts as alpha too, as libtiff's RGBA interface reads it.
bool FirstExtraIsAlpha(TIFF* tiff, std::uint16_t samples, std::uint16_t colours) {
  if (samples <= colours) return false;
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  const bool declared =
      TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count > 0 && kinds;
  const std::uint16_t kind = declared ? kinds[0] : EXTRASAMPLE_UNSPECIFIED;
  if (kind == EXTRASAMPLE_ASSOCALPHA || kind == EXTRASAMPLE_UNASSALPHA) return true;
  // Without an alpha declaration the sample count decides: RGB with 4 samples has alpha, grey with
  // 2 has not.
  return samples > 3;
}

std::uint8_t ToByte(const std::uint8_t* sample, std::uint16_t bits) {
  if (bits == 8) return *sample;
  std::uint16_t value;
  std::memcpy(&value, sample, sizeof value);
  // Adding half the divisor rounds to the nearest: 128 gives 0, 129 gives 1 and 65535 gives 255.
  // Even the largest sum fits in 32 bits.
  return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u);
}

// Turns count pixels of stored samples into R,G,B,A bytes.
void ConvertPixels(const TiffSampleLayout& layout, const std::uint8_t* in, std::uint32_t count,
                   std::uint8_t* out) {
  const std::uint32_t sampleBytes = layout.BitsPerSample / 8;
  // The step covers every sample, so extras after alpha are passed over: 16-bit RGB with two
  // extras steps 10 bytes and takes alpha from byte 6.
  const std::uint32_t pixelBytes = sampleBytes * layout.SamplesPerPixel;
  const std::uint32_t alphaSample = layout.Grey ? 1 : 3;
  for (std::uint32_t i = 0; i < count; ++i, in += pixelBytes, out += 4) {
    const auto sample = [&](std::uint32_t s) {
      return ToByte(in + s * sampleBytes, layout.BitsPerSample);
    };
    if (layout.Grey) {
      out[0] = out[1] = out[2] = sample(0);
    } else {
      out[0] = sample(0);
      out[1] = sample(1);
      out[2] = sample(2);
    }
    out[3] = layout.Alpha ? sample(alphaSample) : 255;
  }
}

struct Free {
  void operator()(void* block) const { _TIFFfree(block); }
};
using Buffer = std::unique_ptr<std::uint8_t, Free>;

// Gives null for zero bytes or for more than tmsize_t can hold, which the cast below would
// otherwise change. The block is not cleared; the readers do that.
Buffer Allocate(std::uint64_t bytes) {
  if (bytes == 0 || bytes > static_cast<std::uint64_t>(TIFF_TMSIZE_T_MAX)) return nullptr;
  return Buffer(static_cast<std::uint8_t*>(_TIFFmalloc(static_cast<tmsize_t>(bytes))));
}

bool ReadStrips(TIFF* tiff, const TiffSampleLayout& layout, std::uint32_t width,
                std::uint32_t height, std::uint8_t* pixels) {
  const std::uint64_t rowBytes = TIFFScanlineSize64(tiff);
  // A shorter row would let ConvertPixels read past the buffer; 10 pixels of 16-bit RGB need 60
  // bytes.
  if (rowBytes < std::uint64_t{width} * layout.SamplesPerPixel * (layout.BitsPerSample / 8)) {
    return false;
  }
  const Buffer row = Allocate(rowBytes);
  if (!row) return false;
  // A strip decodes in order, so once one of its rows fails the rest of it stays zero samples
  // without asking again; the next strip is read on.
  std::uint32_t failedStrip = UINT32_MAX;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Without this, a row that fails to decode would repeat the samples of the one above.
    std::memset(row.get(), 0, rowBytes);
    const std::uint32_t strip = TIFFComputeStrip(tiff, y, 0);
    if (strip != failedStrip && TIFFReadScanline(tiff, row.get(), y, 0) != 1) failedStrip = strip;
    ConvertPixels(layout, row.get(), width, pixels + std::uint64_t{y} * width * 4);
  }
  return true;
}

bool ReadTiles(TIFF* tiff, const TiffSampleLayout& layout, std::uint32_t width,
               std::uint32_t height, std::uint8_t* pixels) {
  std::uint32_t tileWidth = 0, tileHeight = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
  const std::uint64_t tileBytes = TIFFTileSize64(tiff);
  const std::uint64_t tileRowBytes = TIFFTileRowSize64(tiff);
  // A zero tile size would keep the loops below from advancing, and rows or tiles smaller than the
  // layout needs would be read past their end.
  if (tileWidth == 0 || tileHeight == 0 ||
      tileRowBytes <
          std::uint64_t{tileWidth} * layout.SamplesPerPixel * (layout.BitsPerSample / 8) ||
      tileBytes < tileRowBytes * tileHeight) {
    return false;
  }
  const Buffer tile = Allocate(tileBytes);
  if (!tile) return false;
  for (std::uint32_t ty = 0; ty < height; ty += tileHeight) {
    for (std::uint32_t tx = 0; tx < width; tx += tileWidth) {
      // A tile that cannot be decoded keeps what libtiff made of it, zero samples beyond; the
      // other tiles are read on.
      std::memset(tile.get(), 0, tileBytes);
      TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, 0), tile.get(),
                          static_cast<tmsize_t>(tileBytes));
      // Tiles at the right and bottom edges can reach past the image: at width 100 with 64-pixel
      // tiles, the second tile gives 36 columns.
      const std::uint32_t columns = std::min(tileWidth, width - tx);
      const std::uint32_t rows = std::min(tileHeight, height - ty);
      for (std::uint32_t r = 0; r < rows; ++r) {
        ConvertPixels(layout, tile.get() + r * tileRowBytes, columns,
                      pixels + ((std::uint64_t{ty} + r) * width + tx) * 4);
      }
      // Leaves before tileWidth is added once more, since that 32-bit sum could wrap to a small tx
      // when the width is very large.
      if (width - tx <= tileWidth) break;
    }
    if (height - ty <= tileHeight) break;
  }
  return true;
}

}  // namespace

bool CommonSampleLayout(TIFF* tiff, TiffSampleLayout& layout) {
  std::uint16_t bits = 1, samples = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  std::uint16_t photometric = 0, compression = COMPRESSION_NONE;
  // A missing photometric tag is refused, while the fields below take libtiff's defaults: a file
  // that names no bit depth counts as 1 bit and is turned down by the test that follows.
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) return false;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
  const std::uint16_t colours = grey ? 1 : 3;
  // Old-style JPEG tells its own colour space; libtiff's RGBA interface knows it.
  if ((bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
      (!grey && photometric != PHOTOMETRIC_RGB) || samples < colours ||
      compression == COMPRESSION_OJPEG) {
    return false;
  }
  // The layout is written only once everything qualifies, so a false return leaves the caller's
  // values alone.
  layout.BitsPerSample = bits;
  layout.SamplesPerPixel = samples;
  layout.Grey = grey;
  layout.Alpha = FirstExtraIsAlpha(tiff, samples, colours);
  return true;
}

// The layout must come from CommonSampleLayout for the directory tiff is on, as both readers take
// all samples from plane 0, and pixels must hold width x height x 4 bytes.
bool ReadSamples(TIFF* tiff, const TiffSampleLayout& layout, std::uint32_t width,
                 std::uint32_t height, std::uint8_t* pixels) {
  return TIFFIsTiled(tiff) ? ReadTiles(tiff, layout, width, height, pixels)
                           : ReadStrips(tiff, layout, width, height, pixels);
}

}  // namespace picta
