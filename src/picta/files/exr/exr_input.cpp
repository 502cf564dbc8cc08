#include <picta/files/exr/exr_input.h>

#include <Iex.h>
#include <openexr.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include <picta/core/checked_arithmetic.h>
#include <picta/files/exr/exr_headers.h>
#include <picta/platform/os/file_descriptor.h>

namespace picta {
namespace {

struct Source {
  int descriptor;
  std::uint64_t size;
};

int64_t ReadAt(exr_const_context_t, void* userData, void* buffer, uint64_t count,
               uint64_t offset, exr_stream_error_func_ptr_t) {
  const auto* source = static_cast<const Source*>(userData);
  const os::Transfer t = os::ReadDescriptorAt(source->descriptor, buffer, count, offset);
  return t.Failed ? -1 : static_cast<int64_t>(t.Bytes);
}

int64_t SizeOf(exr_const_context_t, void* userData) {
  return static_cast<int64_t>(static_cast<const Source*>(userData)->size);
}

void Silent(exr_const_context_t, exr_result_t, const char*) {}

// No method packs more than this many bytes into one: a sum held below it cannot overflow.
constexpr std::uint64_t kMostRatio = 32768;

// Uncompressed bytes per packed byte that each method can reach at best: deflate's 1032 (also
// behind PIZ's Huffman runs, and PXR24, which first drops a quarter of a float), 128-byte runs
// in two bytes, B44A's flat 4 x 4 block of halves in 3 bytes, and for DWA a flat block whose
// single coefficient deflate packs.
std::uint64_t BestRatio(exr_compression_t compression) {
  switch (compression) {
    case EXR_COMPRESSION_NONE:
      return 1;
    case EXR_COMPRESSION_RLE:
      return 64;
    case EXR_COMPRESSION_B44:
    case EXR_COMPRESSION_B44A:
      return 11;
    case EXR_COMPRESSION_PXR24:
      return 1376;
    case EXR_COMPRESSION_DWAA:
    case EXR_COMPRESSION_DWAB:
      return kMostRatio;
    default:
      return 1032;
  }
}

// Bytes the reader's own block takes per pixel, and what it may take beyond its share of the
// unpacked data, for a file whose channels are subsampled or absent.
constexpr std::uint64_t kBlockBytesPerPixel = 8;
constexpr std::uint64_t kBlockAllowance = 16u << 20;
// What a whole chunk may take beyond the unpacked data of the part.
constexpr std::uint64_t kChunkAllowance = 1u << 20;
// Lines of pixels that the RGBA interface keeps to turn luminance and chroma into colour.
constexpr std::uint64_t kLumaChromaLines = 40;

struct Totals {
  std::uint64_t packed = 0;
  std::uint64_t unpacked = 0;
};

// An uncompressed chunk holds all of its lines: the library would take one that holds fewer
// bytes as it is and copy the rest of its buffer, whatever was left there, into the picture.
bool AddChunk(exr_result_t result, const exr_chunk_info_t& chunk, std::uint64_t size,
              Totals& totals) {
  if (result != EXR_ERR_SUCCESS || chunk.data_offset > size ||
      chunk.packed_size > size - chunk.data_offset ||
      chunk.unpacked_size > size * kMostRatio - totals.unpacked ||
      (chunk.compression == EXR_COMPRESSION_NONE && chunk.packed_size != chunk.unpacked_size)) {
    return false;
  }
  totals.packed += chunk.packed_size;
  totals.unpacked += chunk.unpacked_size;
  return true;
}

// The chunks of level 0, and the lines of a whole chunk or declared tile.
struct Shape {
  std::uint64_t chunks = 0;
  std::uint64_t chunkPixels = 0;
  std::uint64_t rowLines = 0;  // for tiles only
};

bool AddScanlineChunks(exr_const_context_t context, const exr_attr_box2i_t& window,
                       std::uint64_t size, Totals& totals, Shape& shape) {
  int32_t lines = 0;
  if (exr_get_scanlines_per_chunk(context, 0, &lines) != EXR_ERR_SUCCESS || lines <= 0) {
    return false;
  }
  shape.chunkPixels = static_cast<std::uint64_t>(std::int64_t{window.max.x} - window.min.x + 1) *
                      static_cast<std::uint64_t>(lines);
  for (std::int64_t y = window.min.y; y <= window.max.y; y += lines) {
    exr_chunk_info_t chunk{};
    const exr_result_t r =
        exr_read_scanline_chunk_info(context, 0, static_cast<int>(y), &chunk);
    if (!AddChunk(r, chunk, size, totals)) return false;
    ++shape.chunks;
  }
  return true;
}

// The tiles of level 0, which is all the reader reads.
bool AddTileChunks(exr_const_context_t context, std::uint64_t size, Totals& totals,
                   Shape& shape) {
  int32_t tileWidth = 0, tileHeight = 0, width = 0, height = 0;
  if (exr_get_tile_sizes(context, 0, 0, 0, &tileWidth, &tileHeight) != EXR_ERR_SUCCESS ||
      exr_get_level_sizes(context, 0, 0, 0, &width, &height) != EXR_ERR_SUCCESS ||
      tileWidth <= 0 || tileHeight <= 0 || width <= 0 || height <= 0) {
    return false;
  }
  // The declared tile, which the library's buffers take whole; the sizes above are clipped to
  // the level.
  std::uint32_t declaredWidth = 0, declaredHeight = 0;
  exr_tile_level_mode_t levels{};
  exr_tile_round_mode_t rounding{};
  if (exr_get_tile_descriptor(context, 0, &declaredWidth, &declaredHeight, &levels, &rounding) !=
      EXR_ERR_SUCCESS) {
    return false;
  }
  shape.chunkPixels = std::uint64_t{declaredWidth} * declaredHeight;
  shape.rowLines = declaredHeight;
  const std::int64_t across = (std::int64_t{width} + tileWidth - 1) / tileWidth;
  const std::int64_t down = (std::int64_t{height} + tileHeight - 1) / tileHeight;
  for (std::int64_t ty = 0; ty < down; ++ty) {
    for (std::int64_t tx = 0; tx < across; ++tx) {
      exr_chunk_info_t chunk{};
      const exr_result_t r = exr_read_tile_chunk_info(context, 0, static_cast<int>(tx),
                                                      static_cast<int>(ty), 0, 0, &chunk);
      if (!AddChunk(r, chunk, size, totals)) return false;
      ++shape.chunks;
    }
  }
  return true;
}

// Sizes that cannot be represented count as too large for anything.
std::uint64_t Saturated(std::optional<std::uint64_t> value) {
  return value.value_or(std::numeric_limits<std::uint64_t>::max());
}

std::optional<ExrLayout> Fits(exr_const_context_t context, std::uint64_t size) {
  exr_storage_t storage{};
  exr_compression_t compression{};
  exr_attr_box2i_t window{};
  if (exr_get_storage(context, 0, &storage) != EXR_ERR_SUCCESS ||
      exr_get_compression(context, 0, &compression) != EXR_ERR_SUCCESS ||
      exr_get_data_window(context, 0, &window) != EXR_ERR_SUCCESS) {
    return std::nullopt;
  }
  // Every chunk has an 8-byte entry in its part's table, and the library reads the tables of
  // all parts before it reads a chunk.
  int parts = 0;
  if (exr_get_count(context, &parts) != EXR_ERR_SUCCESS) return std::nullopt;
  std::uint64_t entries = 0;
  for (int part = 0; part < parts; ++part) {
    int32_t count = 0;
    if (exr_get_chunk_count(context, part, &count) != EXR_ERR_SUCCESS || count < 0) {
      return std::nullopt;
    }
    entries += static_cast<std::uint64_t>(count);
  }
  if (entries > size / 8) return std::nullopt;
  const std::int64_t width = std::int64_t{window.max.x} - window.min.x + 1;
  const std::int64_t height = std::int64_t{window.max.y} - window.min.y + 1;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  Totals totals;
  Shape shape;
  const bool chunksInFile =
      storage == EXR_STORAGE_SCANLINE
          ? AddScanlineChunks(context, window, size, totals, shape)
          : storage == EXR_STORAGE_TILED && AddTileChunks(context, size, totals, shape);
  const exr_attr_chlist_t* channels = nullptr;
  if (!chunksInFile || exr_get_channels(context, 0, &channels) != EXR_ERR_SUCCESS) {
    return std::nullopt;
  }
  std::uint64_t pixelBytes = 0;
  bool lumaChroma = false;
  for (int c = 0; c < channels->num_channels; ++c) {
    const exr_attr_chlist_entry_t& channel = channels->entries[c];
    pixelBytes += channel.pixel_type == EXR_PIXEL_HALF ? 2 : 4;
    const std::string_view name(channel.name.str, static_cast<std::size_t>(channel.name.length));
    lumaChroma = lumaChroma || name == "Y" || name == "RY" || name == "BY";
  }
  pixelBytes = std::max<std::uint64_t>(pixelBytes, 1);  // a part without channels is not free
  const auto columns = static_cast<std::uint64_t>(width);
  const std::uint64_t pixels = columns * static_cast<std::uint64_t>(height);
  const std::uint64_t block = Saturated(basalt::CheckedMultiply(pixels, kBlockBytesPerPixel));
  // The interface reads a tiled file a row of tiles at a time, into a row as wide as the
  // picture, and keeps lines of its own to turn luminance and chroma into colour.
  const std::uint64_t interface = Saturated(
      basalt::CheckedAdd(Saturated(basalt::CheckedMultiply(columns, shape.rowLines, pixelBytes)),
                         lumaChroma ? columns * kLumaChromaLines * kBlockBytesPerPixel : 0));
  const ExrLayout layout{shape.chunks,
                         Saturated(basalt::CheckedMultiply(shape.chunkPixels, pixelBytes)),
                         Saturated(basalt::CheckedAdd(block, interface))};
  if (Saturated(basalt::CheckedAdd(layout.PictureBytes, ExrBufferBytes(layout.ChunkBytes))) <=
      kExrAllowance) {
    return layout;
  }
  // Beyond the allowance, what the picture takes must be what the bytes can hold: the data at
  // the method's best ratio, the block four times the data, as for a file of one half channel,
  // and a whole chunk, which the library takes also where the picture fills a corner of its
  // single tile or chunk, little more than the data.
  const bool fits = totals.unpacked / BestRatio(compression) <= totals.packed &&
                    pixels <= (4 * totals.unpacked + kBlockAllowance) / kBlockBytesPerPixel &&
                    layout.ChunkBytes <= totals.unpacked + kChunkAllowance;
  return fits ? std::optional<ExrLayout>(layout) : std::nullopt;
}

}  // namespace

bool ExrDescriptorStream::read(char c[], int n) {
  if (n < 0 || position_ > size_ || static_cast<std::uint64_t>(n) > size_ - position_) {
    throw Iex::InputExc("unexpected end of file");
  }
  const os::Transfer t =
      os::ReadDescriptorAt(descriptor_, c, static_cast<std::size_t>(n), position_);
  if (t.Failed || t.Bytes != static_cast<std::uint64_t>(n)) {
    throw Iex::InputExc("cannot read the file");
  }
  position_ += static_cast<std::uint64_t>(n);
  return position_ < size_;
}

std::optional<ExrLayout> ExrPixelsFitFile(const char* name, int descriptor,
                                            std::uint64_t size) {
  Source source{descriptor, size};
  exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
  init.user_data = &source;
  init.read_fn = ReadAt;
  init.size_fn = SizeOf;
  init.error_handler_fn = Silent;
  init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE | EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION;
  if (!ExrHeadersFitFile(descriptor, size)) return std::nullopt;
  exr_context_t context = nullptr;
  // The name only labels the library's messages, but it may not be empty.
  std::optional<ExrLayout> fits;
  if (exr_start_read(&context, name, &init) == EXR_ERR_SUCCESS) fits = Fits(context, size);
  exr_finish(&context);
  return fits;
}

}  // namespace picta
