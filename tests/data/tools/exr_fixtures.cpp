// Writes the OpenEXR fixtures of tests/data/exr through the OpenEXR library's own calls (run
// from that folder): small pictures in each compression and layout, and hostile headers.
//   g++ -std=c++17 exr_fixtures.cpp $(pkg-config --cflags --libs OpenEXR) -o /tmp/exr_fixtures
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfMultiPartOutputFile.h>
#include <ImfOutputPart.h>
#include <ImfPartType.h>
#include <ImfPreviewImage.h>
#include <ImfRgbaFile.h>
#include <ImfStandardAttributes.h>
#include <ImfStringAttribute.h>
#include <ImfStringVectorAttribute.h>
#include <ImfTiledRgbaFile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Pixel (x, y) is (x / 8, y / 8, 0.5, 1 - x / 16), so that every one differs.
std::vector<Imf::Rgba> Pattern(int width, int height) {
  std::vector<Imf::Rgba> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.emplace_back(x / 8.0f, y / 8.0f, 0.5f, 1 - x / 16.0f);
  }
  return pixels;
}

void Scanlines(const char* name, int width, int height, Imf::Compression compression,
               Imf::RgbaChannels channels) {
  Imf::Header header(width, height);
  header.compression() = compression;
  Imf::RgbaOutputFile file(name, header, channels);
  const std::vector<Imf::Rgba> pixels = Pattern(width, height);
  file.setFrameBuffer(pixels.data(), 1, width);
  file.writePixels(height);
}

void Tiled(const char* name, int width, int height, int tile) {
  Imf::Header header(width, height);
  header.compression() = Imf::ZIP_COMPRESSION;
  Imf::TiledRgbaOutputFile file(name, header, Imf::WRITE_RGBA, tile, tile, Imf::ONE_LEVEL);
  const std::vector<Imf::Rgba> pixels = Pattern(width, height);
  file.setFrameBuffer(pixels.data(), 1, width);
  file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
}

// Two parts of red and green 0.5, whose headers carry a preview, a string, a string vector
// and an owner, as richer files do.
void TwoParts(const char* name) {
  std::vector<Imf::Header> headers;
  for (const char* part : {"first", "second"}) {
    Imf::Header header(8, 6);
    header.channels().insert("R", Imf::Channel(Imf::HALF));
    header.channels().insert("G", Imf::Channel(Imf::HALF));
    header.setName(part);
    header.setType(Imf::SCANLINEIMAGE);
    header.setPreviewImage(Imf::PreviewImage(3, 2));
    header.insert("note", Imf::StringAttribute("a note"));
    header.insert("notes", Imf::StringVectorAttribute({"one", "two"}));
    Imf::addOwner(header, "someone");
    headers.push_back(header);
  }
  Imf::MultiPartOutputFile file(name, headers.data(), static_cast<int>(headers.size()));
  const std::vector<half> values(8 * 6, half(0.5f));
  for (int p = 0; p < 2; ++p) {
    Imf::OutputPart part(file, p);
    Imf::FrameBuffer frame;
    for (const char* channel : {"R", "G"}) {
      frame.insert(channel, Imf::Slice(Imf::HALF, const_cast<char*>(reinterpret_cast<const char*>(values.data())),
                                       sizeof(half), 8 * sizeof(half)));
    }
    part.setFrameBuffer(frame);
    part.writePixels(6);
  }
}

// A header and a chunk table of zeros: the library writes no pixels.
void HeaderOnly(const char* name, int side, Imf::Compression compression) {
  Imf::Header header(side, side);
  header.compression() = compression;
  Imf::RgbaOutputFile file(name, header, Imf::WRITE_RGBA);
}

std::vector<char> Bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const char* name, const std::vector<char>& bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Uncompressed side x side, whose every line is there as a chunk of one byte.
void ShortLines(const char* name, int side) {
  HeaderOnly(name, side, Imf::NO_COMPRESSION);
  std::vector<char> empty = Bytes(name);
  const auto lines = static_cast<std::size_t>(side);
  const std::size_t start = empty.size() - 8 * lines;
  for (std::size_t y = 0; y < lines; ++y) {
    const std::uint64_t offset = empty.size();
    for (int i = 0; i < 8; ++i) empty[start + 8 * y + i] = static_cast<char>(offset >> (8 * i));
    for (int i = 0; i < 4; ++i) empty.push_back(static_cast<char>(y >> (8 * i)));
    for (const char byte : {1, 0, 0, 0, 0}) empty.push_back(byte);
  }
  Write(name, empty);
}

}  // namespace

int main() {
  Scanlines("zip_8x6.exr", 8, 6, Imf::ZIP_COMPRESSION, Imf::WRITE_RGBA);
  Scanlines("piz_8x6.exr", 8, 6, Imf::PIZ_COMPRESSION, Imf::WRITE_RGBA);
  Scanlines("rle_rgb_8x6.exr", 8, 6, Imf::RLE_COMPRESSION, Imf::WRITE_RGB);
  Scanlines("none_8x6.exr", 8, 6, Imf::NO_COMPRESSION, Imf::WRITE_RGBA);
  Scanlines("pxr24_8x6.exr", 8, 6, Imf::PXR24_COMPRESSION, Imf::WRITE_RGBA);
  Scanlines("b44a_8x6.exr", 8, 6, Imf::B44A_COMPRESSION, Imf::WRITE_RGBA);
  Scanlines("dwaa_8x6.exr", 8, 6, Imf::DWAA_COMPRESSION, Imf::WRITE_RGBA);
  Scanlines("luminance_chroma_8x6.exr", 8, 6, Imf::ZIPS_COMPRESSION, Imf::WRITE_YC);
  Tiled("tiled_10x6.exr", 10, 6, 4);
  TwoParts("two_parts_8x6.exr");

  // Tiny files that declare 8000 x 8000 and 23170 x 23170 pixels.
  HeaderOnly("huge_window_zip.exr", 8000, Imf::ZIP_COMPRESSION);
  HeaderOnly("huge_window_piz.exr", 23170, Imf::PIZ_COMPRESSION);

  // 4000 x 4000 uncompressed, whose every line is there as a chunk of one byte; and 2000 x 2000,
  // whose block and buffers stay within what any file may take.
  ShortLines("short_lines_none.exr", 4000);
  ShortLines("short_lines_none_2000.exr", 2000);

  // zip_8x6.exr with its chunk table cut in half, and with its last chunk pointing past the
  // end of the file. Its table holds one entry (16 lines per chunk) just before the chunk.
  const std::vector<char> whole = Bytes("zip_8x6.exr");
  std::size_t table = whole.size();
  for (std::size_t at = 0; at + 12 < whole.size(); ++at) {
    std::uint64_t offset = 0;
    for (int i = 7; i >= 0; --i) offset = offset << 8 | static_cast<unsigned char>(whole[at + i]);
    if (offset == at + 8) table = at;
  }
  if (table == whole.size()) return 1;
  Write("chunk_table_cut.exr", {whole.begin(), whole.begin() + static_cast<long>(table) + 4});
  std::vector<char> past = whole;
  past[table + 2] = 0x10;
  Write("chunk_past_end.exr", past);

  // tiled_10x6.exr with tiles of 32768 x 32768 pixels declared for its 10 x 6.
  std::vector<char> tiles = Bytes("tiled_10x6.exr");
  const std::string key("tiles\0tiledesc\0", 15);
  const auto found = std::search(tiles.begin(), tiles.end(), key.begin(), key.end());
  if (found == tiles.end()) return 1;
  const std::size_t sides = static_cast<std::size_t>(found - tiles.begin()) + key.size() + 4;
  for (std::size_t i = 0; i < 8; ++i) tiles[sides + i] = i % 4 == 1 ? char{-128} : char{0};
  Write("huge_tiles.exr", tiles);
  return 0;
}
