/*
 * Reads TGA files into a ZoBitmap and writes them out again. Loading reads the header, checks the
 * declared size against the bytes present, creates the bitmap, fills the palette for 8-bit pixels,
 * then unpacks and copies the rows. One ByteReader passes through these steps, so each must leave
 * it at the start of the next section. Saving converts a copy and writes header, palette and
 * uncompressed pixels, top row first.
 */
#include <picta/files/tga/tga.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <picta/core/mapped_file.h>
#include <picta/files/byte_writer.h>
#include <picta/core/file_replacement.h>
#include <picta/files/mapped_file_bytes.h>
#include <picta/image/bitmap.h>

namespace picta {
namespace {

// A run-length packet of one header byte and one pixel stands for at most 128 pixels.
constexpr std::uint64_t kMaxPixelsPerPacket = 128;

// Fills the palette and leaves the reader at the first pixel byte. LoadTGA lets only 24- and
// 32-bit entries through to here, unless the image is grey, when the map is skipped unread.
bool PaletteFromColourMap(ZoBitmap& bitmap, const ZoTgaHeader& h, ByteReader& r) {
  const std::uint64_t entry_bytes = h.ColourMapEntrySize / 8;
  const std::uint64_t map_bytes = std::uint64_t{h.ColourMapLength} * h.ColourMapEntrySize / 8;
  auto* palette = reinterpret_cast<std::uint8_t*>(bitmap.Palette);
  if (h.IsGrey()) {
    r.Skip(map_bytes);
    for (int i = 0; i < 256; ++i) bitmap.Palette[i] = ZoBitmap::ZoRGBA(i, i, i, 255);
    return r.Ok();
  }
  // Entries past the 256 the palette holds are skipped, not read.
  const auto kept = r.Bytes(std::min(map_bytes, 256 * entry_bytes));
  // A map of 300 entries of 3 bytes is 900 bytes: 768 are kept and the other 132 skipped here, or
  // they would be taken for pixels.
  r.Skip(map_bytes - kept.size());
  if (!r.Ok()) return false;
  std::memcpy(palette, kept.data(), kept.size());
  if (map_bytes == 0) {
    for (int i = 0; i < 256; ++i) bitmap.Palette[i] = ZoBitmap::ZoRGBA(i, i, i, 255);
  } else if (h.ColourMapEntrySize == 24) {
    // The 3-byte entries widen to 4 bytes within the same memory, so the last goes first. Writing
    // entry 1 covers bytes 4 to 7, which hold part of packed entry 2; that one must have been
    // converted by then.
    for (int i = 255; i >= 0; --i) {
      const std::uint8_t* e = palette + 3 * i;
      bitmap.Palette[i] = ZoBitmap::ZoRGBA(e[2], e[1], e[0], 255);
    }
  }
  return true;
}

// Refuses, before anything is allocated, sizes that the bytes present cannot fill.
bool PixelDataCanFill(const ZoTgaHeader& h, std::uint64_t present) {
  const std::uint64_t p = h.PixelDepth / 8;
  const std::uint64_t pixels = std::uint64_t{h.Width} * h.Height;
  // The division rounds down and the added packet makes up for it. With 3-byte pixels, 9 bytes
  // allow 9 / 4 + 1 = 3 packets, so at most 384 pixels.
  if (h.IsRunLength()) return pixels <= (present / (1 + p) + 1) * kMaxPixelsPerPacket;
  return pixels * p <= present;
}

}  // namespace

bool ZoBitmap::LoadTGA(basalt::ZoMappedFile& file, bool) {
  Destroy();
  const auto bytes = ReadRemainingBytes(file);
  if (!bytes || bytes->empty()) return false;
  ByteReader r(*bytes);
  const auto header = ReadTgaHeader(r);
  if (!header) return false;
  const ZoTgaHeader& h = *header;
  const bool type_known = h.ImageType == 1 || h.ImageType == 2 || h.ImageType == 3 ||
                          h.ImageType == 9 || h.ImageType == 10 || h.ImageType == 11;
  const bool depth_known =
      h.PixelDepth == 8 || h.PixelDepth == 16 || h.PixelDepth == 24 || h.PixelDepth == 32;
  if (!type_known || !depth_known || h.Width == 0 || h.Height == 0) return false;
  r.Skip(h.IdLength);
  if (!PixelDataCanFill(h, r.Remaining())) return false;
  if (h.PixelDepth == 8) {
    if (h.ColourMapEntrySize != 24 && h.ColourMapEntrySize != 32 && !h.IsGrey()) return false;
    if (!Create(PIXEL_FORMAT_RGBA_PALETTISED, 8, h.Width, h.Height, kDefaultMask, kDefaultMask,
                kDefaultMask, kDefaultMask, true) ||
        !PaletteFromColourMap(*this, h, r)) {
      Destroy();
      return false;
    }
  } else if (!Create(PIXEL_FORMAT_RGBA, h.PixelDepth, h.Width, h.Height, kDefaultMask,
                     kDefaultMask, kDefaultMask, kDefaultMask, true)) {
    Destroy();
    return false;
  }
  const auto rest = r.Bytes(r.Remaining());
  std::vector<std::uint8_t> data(rest.begin(), rest.end());
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(NumPixelBytes(-1, 1, -1));
  // The size is tested again because a colour map may have used up bytes since the first test, and
  // UnpackTgaRle is about to allocate the full block. The last test keeps the row copies inside
  // data; surplus bytes after the pixels are accepted.
  if (!PixelDataCanFill(h, data.size()) || !UnpackTgaRle(h, data) ||
      data.size() < row_bytes * h.Height) {
    Destroy();
    return false;
  }
  for (std::uint32_t i = 0; i < h.Height; ++i) {
    // The bitmap holds its top row first. With 3 rows stored bottom first, stored row 0 goes to
    // row 2.
    const std::uint32_t target = h.TopRowFirst() ? i : h.Height - 1 - i;
    std::memcpy(Pixels + target * row_bytes, data.data() + i * row_bytes, row_bytes);
  }
  LoadedUsingAlpha = h.PixelDepth == 32;
  return true;
}

bool ZoBitmap::SaveTGA(const char16_t* fileName) const {
  if (IsCompressed()) return false;
  std::unique_ptr<ZoBitmap> clone(Clone());
  if (!clone || !clone->IsValid()) return false;
  const ZoPixelFormatDescriptor& d = clone->PixelFormatDescriptor;
  // HDR and RGBA above 24 bits are saved as 32-bit with alpha, lower RGBA depths as 24-bit
  // without. The masks put blue in the lowest byte, the order TGA stores.
  if (d.Format == PIXEL_FORMAT_RGBA_HDR || (d.Format == PIXEL_FORMAT_RGBA && d.BitsPerPixel > 24)) {
    clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  } else if (d.Format == PIXEL_FORMAT_RGBA) {
    clone->Convert(QUALITY_HIGH, PIXEL_FORMAT_RGBA, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  } else if (d.Format != PIXEL_FORMAT_RGBA_PALETTISED) {
    return false;
  }
  // TGA sizes are 16-bit fields.
  if (clone->Width > 0xFFFF || clone->Height > 0xFFFF) return false;
  const bool mapped = clone->PixelFormatDescriptor.BitsPerPixel == 8;
  ByteWriter header;
  header.U8(0);
  header.U8(mapped ? 1 : 0);
  header.U8(mapped ? 1 : 2);
  header.U16(0);
  header.U16(mapped ? 256 : 0);
  header.U8(mapped ? 24 : 0);
  header.U16(0);
  header.U16(0);
  header.U16(static_cast<std::uint32_t>(clone->Width));
  header.U16(static_cast<std::uint32_t>(clone->Height));
  header.U8(static_cast<std::uint32_t>(clone->PixelFormatDescriptor.BitsPerPixel));
  // This is the bit TopRowFirst tests; with it set, the pixel block can be written as it stands.
  header.U8(0x20);
  if (mapped) {
    for (int i = 0; i < 256; ++i) {
      header.U8(clone->Palette[i].Blue);
      header.U8(clone->Palette[i].Green);
      header.U8(clone->Palette[i].Red);
    }
  }
  basalt::ZoFileReplacement file(fileName);
  return file.Open() && file.Write(header.Data().data(), header.Data().size()) &&
         file.Write(clone->Pixels, static_cast<std::size_t>(clone->NumPixelBytes())) &&
         file.Commit(false);
}

std::optional<ZoTgaHeader> ReadTgaHeader(ByteReader& r) {
  ZoTgaHeader h;
  h.IdLength = r.U8();
  h.ColourMapType = r.U8();
  h.ImageType = r.U8();
  h.FirstEntry = r.U16();
  h.ColourMapLength = r.U16();
  h.ColourMapEntrySize = r.U8();
  h.XOrigin = r.U16();
  h.YOrigin = r.U16();
  h.Width = r.U16();
  h.Height = r.U16();
  h.PixelDepth = r.U8();
  h.Descriptor = r.U8();
  if (!r.Ok()) return std::nullopt;
  return h;
}

// The packets unpack into a separate block that replaces buffer only at the end, so a false return
// leaves buffer unchanged.
bool UnpackTgaRle(const ZoTgaHeader& header, std::vector<std::uint8_t>& buffer) {
  if (!header.IsRunLength()) return true;
  const std::size_t p = header.PixelDepth / 8;
  if (p == 0) return false;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(header.Width) * header.Height * p);
  std::size_t in = 0;
  std::size_t written = 0;
  // A packet may run past the last row, so pixels beyond the block are dropped here: a 2 x 1 image
  // given a run of 128 keeps 2.
  const auto put = [&](const std::uint8_t* pixel) {
    if (written + p <= out.size()) std::memcpy(out.data() + written, pixel, p);
    written += p;
  };
  for (std::uint32_t row = 0; row < header.Height; ++row) {
    // Surplus pixels of a packet that crossed the row's end do not count for the next row.
    for (std::uint32_t produced = 0; produced < header.Width;) {
      if (in >= buffer.size()) return false;
      const std::uint8_t h = buffer[in++];
      // The low seven bits hold the count less one and the top bit marks a run: 0x82 repeats one
      // pixel 3 times, 0x02 is followed by 3 separate pixels.
      const std::uint32_t count = (h & 0x7Fu) + 1;
      if ((h & 0x80) != 0) {
        if (buffer.size() - in < p) return false;
        for (std::uint32_t k = 0; k < count; ++k) put(buffer.data() + in);
        in += p;
      } else {
        if ((buffer.size() - in) / p < count) return false;
        for (std::uint32_t k = 0; k < count; ++k, in += p) put(buffer.data() + in);
      }
      produced += count;
    }
  }
  buffer.swap(out);
  return true;
}

}  // namespace picta
