// Byte tables for colour changes that treat each channel on its own: on 8-bit layouts the
// result for each of the 256 values of a channel is computed once, through the same float
// path as a pixel would take, and the pixels look their channels up.
#pragma once

#include <cstdint>

#include <picta/image/bitmap.h>

namespace picta {

struct ZoChannelTables {
  std::uint8_t Blue[256];
  std::uint8_t Green[256];
  std::uint8_t Red[256];
  std::uint8_t Alpha[256];
};

// The tables of visit(ZoRGBAHDR&), which must change each component from that component
// alone: entry v of a channel is the byte that a pixel whose channel holds v gets from the
// float path (byte to float, visit, ToUInt8).
template <class Visit>
ZoChannelTables MakeChannelTables(Visit&& visit) {
  ZoChannelTables tables;
  for (std::int32_t v = 0; v < 256; ++v) {
    const auto byte = static_cast<std::uint8_t>(v);
    ZoBitmap::ZoRGBAHDR c(ZoBitmap::ZoRGBA(byte, byte, byte, byte));
    visit(c);
    const ZoBitmap::ZoRGBA result(c);
    tables.Blue[v] = result.Blue;
    tables.Green[v] = result.Green;
    tables.Red[v] = result.Red;
    tables.Alpha[v] = result.Alpha;
  }
  return tables;
}

// True when the bitmap's pixels go through the byte path, where channel tables give what the
// float path gives: every uncompressed layout but RGBA_HDR.
bool TakesChannelTables(const ZoBitmap& bitmap);

// Looks every channel of the pixels of the (clipped) area up in tables, over the slices of
// the area. False, with nothing changed, when the slice records cannot be allocated.
bool ApplyChannelTables(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height, const ZoChannelTables& tables);

}  // namespace picta
