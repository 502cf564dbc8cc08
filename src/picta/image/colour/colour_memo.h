// A per-slice memo for colour operations on standard 32-bit pixels whose result depends on the
// blue, green and red bytes alone: pictures repeat colours, so each result is worked out once
// per slice and then looked up. Alpha is left as it is.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <picta/image/operation_area.h>
#include <picta/image/tone/lookup_table.h>

namespace picta {

// Calls colours(bytes, count), which replaces the blue, green and red bytes of count colours
// (1 to Batch) with their results, for the pixels of the area's slice that are not in the
// memo; without memory for the memo, for every pixel. Colours are gathered in batches of
// Batch, so that colours may work on several at once. Where a row hardly repeats a colour
// (noise), looking up and filling the memo costs more than it saves, so the rows after it go
// without, and one is tried again later.
template <int Batch, class Colours>
void MemoisedColourRows(const ZoOperationArea& area, Colours&& colours) {
  using Bytes = std::array<std::uint8_t, 3>;
  // Byte by byte: a copy of three bytes would become a call.
  const auto store = [](const Bytes& bytes, std::uint8_t* pixel) {
    pixel[0] = bytes[0];
    pixel[1] = bytes[1];
    pixel[2] = bytes[2];
  };
  // Sets of four entries, the newest first: 512 KB, which holds the distinct colours of a
  // slice of a photograph far better than one entry per hash.
  constexpr int kSetBits = 14;
  constexpr int kWays = 4;
  constexpr std::int32_t kRowsWithout = 15;
  // Key 0 is free: a stored key carries bit 24.
  struct Entry {
    std::uint32_t Key;
    Bytes Result;
  };
  const std::unique_ptr<Entry[]> memo = AllocateTable<Entry>(std::int64_t{kWays} << kSetBits);
  const auto setOf = [&memo](std::uint32_t key) {
    return &memo[std::size_t{(key * 0x9E3779B1u) >> (32 - kSetBits)} * kWays];
  };
  std::uint8_t* pixels[Batch];
  std::uint32_t keys[Batch];
  bool keep[Batch];
  Bytes batch[Batch];
  int count = 0;
  const auto flush = [&] {
    colours(batch, count);
    for (int i = 0; i < count; ++i) {
      store(batch[i], pixels[i]);
      if (!keep[i]) continue;
      Entry* set = setOf(keys[i]);
      std::copy_backward(set, set + kWays - 1, set + kWays);
      set[0] = {keys[i], batch[i]};
    }
    count = 0;
  };
  std::int32_t rowsWithout = 0;
  for (std::int32_t row = area.Y; row < area.Y + area.Height; ++row) {
    const bool use = memo != nullptr && rowsWithout == 0;
    if (rowsWithout > 0) --rowsWithout;
    std::int32_t hits = 0;
    std::uint8_t* p = area.Bitmap->PixelAddress(area.X, row);
    for (std::int32_t i = 0; i < area.Width; ++i, p += 4) {
      const std::uint32_t key =
          0x1000000u | p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
      if (use) {
        const Entry* set = setOf(key);
        const Entry* found =
            std::find_if(set, set + kWays, [key](const Entry& e) { return e.Key == key; });
        if (found != set + kWays) {
          store(found->Result, p);
          ++hits;
          continue;
        }
      }
      pixels[count] = p;
      keys[count] = key;
      keep[count] = use;
      batch[count] = {p[0], p[1], p[2]};
      if (++count == Batch) flush();
    }
    if (use && hits < area.Width / 8) rowsWithout = kRowsWithout;
  }
  if (count > 0) flush();
}

}  // namespace picta
