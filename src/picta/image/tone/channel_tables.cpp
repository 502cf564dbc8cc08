/*
 * Maps each colour channel through its own 256-entry table, over an area split into slices that
 * run concurrently. ApplyChannelTables puts the tables' address in record 0, which the run copies
 * to the other records, so the slices share one read-only set. It neither clips the area nor tests
 * the format, so callers do both first, the latter with TakesChannelTables.
 */
#include <picta/image/tone/channel_tables.h>

#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/operation_area.h>

namespace picta {
namespace {

struct ZoChannelTablesArea : ZoOperationArea {
  const ZoChannelTables* Tables = nullptr;
};

void ChannelTablesSlice(ZoChannelTablesArea& area) {
  ZoBitmap& bitmap = *area.Bitmap;
  const ZoChannelTables& t = *area.Tables;
  const bool standard = IsStandardRgba(bitmap);
  for (std::int32_t y = area.Y; y < area.Y + area.Height; ++y) {
    std::uint8_t* p = bitmap.PixelAddress(area.X, y);
    if (standard) {
      // Bytes in memory order Blue, Green, Red, Alpha.
      for (std::int32_t i = 0; i < area.Width; ++i, p += 4) {
        p[0] = t.Blue[p[0]];
        p[1] = t.Green[p[1]];
        p[2] = t.Red[p[2]];
        p[3] = t.Alpha[p[3]];
      }
      continue;
    }
    const std::int32_t step = PixelBytes(bitmap);
    for (std::int32_t i = 0; i < area.Width; ++i, p += step) {
      // In a palettised bitmap the mapped colour becomes the index of the nearest palette entry;
      // the palette does not change.
      const ZoBitmap::ZoRGBA c = bitmap.ReadPixel(p);
      bitmap.WritePixel(
          p, ZoBitmap::ZoRGBA(t.Red[c.Red], t.Green[c.Green], t.Blue[c.Blue], t.Alpha[c.Alpha]));
    }
  }
}

}  // namespace

bool TakesChannelTables(const ZoBitmap& bitmap) {
  const ZoBitmap::ZoPixelFormat format = bitmap.PixelFormatDescriptor.Format;
  return format == ZoBitmap::PIXEL_FORMAT_RGBA || format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED;
}

bool ApplyChannelTables(ZoBitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height, const ZoChannelTables& tables) {
  auto areas = AllocateOperationAreas<ZoChannelTablesArea>(
      NumOperationAreas(NumOperationThreads(), height), &bitmap, x, y, width, height);
  if (!areas) return false;
  // A pointer to the caller's tables is enough, because the run returns only after every slice has
  // finished.
  areas.First().Tables = &tables;
  RunOperationAreas(areas, ChannelTablesSlice);
  return true;
}

}  // namespace picta
