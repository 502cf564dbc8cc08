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

// Calls colour(blue, green, red) -> std::array<std::uint8_t, 3> (new blue, green, red) for
// the pixels of the area's slice that are not in the memo; without memory for the memo, for
// every pixel. Where a row hardly repeats a colour (noise), looking up and filling the memo
// costs more than it saves, so the rows after it go without, and one is tried again later.
template <class Colour>
void MemoisedColourRows(const ZoOperationArea& area, Colour&& colour) {
  // Sets of four entries, the newest first: 512 KB, which holds the distinct colours of a
  // slice of a photograph far better than one entry per hash.
  constexpr int kSetBits = 14;
  constexpr int kWays = 4;
  constexpr std::int32_t kRowsWithout = 15;
  // Key 0 is free: a stored key carries bit 24.
  struct Entry {
    std::uint32_t Key;
    std::array<std::uint8_t, 3> Bytes;
  };
  const std::unique_ptr<Entry[]> memo = AllocateTable<Entry>(std::int64_t{kWays} << kSetBits);
  std::int32_t rowsWithout = 0;
  for (std::int32_t row = area.Y; row < area.Y + area.Height; ++row) {
    std::uint8_t* p = area.Bitmap->PixelAddress(area.X, row);
    if (memo == nullptr || rowsWithout > 0) {
      for (std::int32_t i = 0; i < area.Width; ++i, p += 4) {
        const std::array<std::uint8_t, 3> bytes = colour(p[0], p[1], p[2]);
        std::copy(bytes.begin(), bytes.end(), p);
      }
      --rowsWithout;
      continue;
    }
    std::int32_t hits = 0;
    for (std::int32_t i = 0; i < area.Width; ++i, p += 4) {
      const std::uint32_t key =
          0x1000000u | p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
      Entry* set = &memo[std::size_t{(key * 0x9E3779B1u) >> (32 - kSetBits)} * kWays];
      const Entry* found =
          std::find_if(set, set + kWays, [key](const Entry& e) { return e.Key == key; });
      if (found == set + kWays) {
        std::copy_backward(set, set + kWays - 1, set + kWays);
        set[0] = {key, colour(p[0], p[1], p[2])};
        found = set;
      } else {
        ++hits;
      }
      std::copy(found->Bytes.begin(), found->Bytes.end(), p);
    }
    if (hits < area.Width / 8) rowsWithout = kRowsWithout;
  }
}

}  // namespace picta
