// A per-slice memo for colour operations whose result for a pixel depends on its bytes alone:
// pictures repeat colours, so each result is worked out once per slice and then looked up.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <emmintrin.h>

#include <picta/image/bitmap.h>
#include <picta/image/geometry/pixel_moves.h>
#include <picta/image/operation_area.h>
#include <picta/image/tone/lookup_table.h>

namespace picta {

// Whether MemoisedColourRows serves the bitmap's pixels: standard 32-bit ones, keyed by blue,
// green and red for operations that leave alpha as it is, and uncompressed ones of one to three
// bytes, keyed by all of them.
inline bool TakesColourMemo(const ZoBitmap& bitmap) {
  const std::int32_t bits = bitmap.PixelFormatDescriptor.BitsPerPixel;
  return IsStandardRgba(bitmap) || (!bitmap.IsCompressed() && bits % 8 == 0 && bits <= 24);
}

namespace detail {

// MemoisedColourRows for pixels of step bytes keyed by their first KeyBytes.
template <int Batch, int KeyBytes, class Colours>
void MemoisedColourRows(const ZoOperationArea& area, std::int32_t step, Colours& colours) {
  using Bytes = std::array<std::uint8_t, 3>;
  // Key 0 is free: a stored key carries bit 24.
  const auto keyOf = [](const std::uint8_t* pixel) {
    std::uint32_t key = 0x1000000u;
    for (int i = 0; i < KeyBytes; ++i) key |= std::uint32_t{pixel[i]} << (8 * i);
    return key;
  };
  // Byte by byte: a copy of a few bytes would become a call.
  const auto store = [](const Bytes& bytes, std::uint8_t* pixel) {
    for (int i = 0; i < KeyBytes; ++i) pixel[i] = bytes[i];
  };
  // Sets of four entries, the newest first, in up to 512 KB, which holds the distinct colours
  // of a slice of a photograph far better than one entry per hash. A small slice gets a memo
  // of about its own size, which costs less to clear.
  constexpr int kMostSetBits = 14;
  constexpr int kWays = 4;
  const auto slicePixels = static_cast<std::uint64_t>(std::int64_t{area.Width} * area.Height);
  const int setBits =
      std::clamp(static_cast<int>(std::bit_width(slicePixels / kWays)), 1, kMostSetBits);
  constexpr std::int32_t kRowsWithout = 15;
  struct Entry {
    std::uint32_t Key;
    Bytes Result;
  };
  static_assert(sizeof(Entry) == 8 && kWays == 4, "a set's keys are read as two vectors");
  // The way whose key is key, or kWays: the four keys compared at once, so that a lookup takes
  // one branch.
  const auto wayOf = [](const Entry* set, std::uint32_t key) {
    const auto* ways = reinterpret_cast<const __m128*>(set);
    const __m128 keys = _mm_shuffle_ps(_mm_loadu_ps(reinterpret_cast<const float*>(ways)),
                                       _mm_loadu_ps(reinterpret_cast<const float*>(ways + 1)),
                                       _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i equal = _mm_cmpeq_epi32(_mm_castps_si128(keys),
                                          _mm_set1_epi32(static_cast<std::int32_t>(key)));
    return std::countr_zero(static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(equal))) |
                            (1u << kWays));
  };
  const std::unique_ptr<Entry[]> memo = AllocateTable<Entry>(std::int64_t{kWays} << setBits);
  const auto setOf = [&memo, setBits](std::uint32_t key) {
    return &memo[std::size_t{(key * 0x9E3779B1u) >> (32 - setBits)} * kWays];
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
    for (std::int32_t i = 0; i < area.Width; ++i, p += step) {
      const std::uint32_t key = keyOf(p);
      if (use) {
        const Entry* set = setOf(key);
        const int way = wayOf(set, key);
        if (way != kWays) {
          store(set[way].Result, p);
          ++hits;
          continue;
        }
      }
      pixels[count] = p;
      keys[count] = key;
      keep[count] = use;
      batch[count] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                      static_cast<std::uint8_t>(key >> 16)};
      if (++count == Batch) flush();
    }
    if (use && hits < area.Width / 8) rowsWithout = kRowsWithout;
  }
  if (count > 0) flush();
}

}  // namespace detail

// Calls colours(bytes, count), which replaces the key bytes of count pixels (1 to Batch; bytes
// past a pixel's size are 0) with their results, for the pixels of the area's slice that are
// not in the memo; without memory for the memo, for every pixel. Colours are gathered in
// batches of Batch, so that colours may work on several at once. Where a row hardly repeats a
// colour (noise), looking up and filling the memo costs more than it saves, so the rows after
// it go without, and one is tried again later.
template <int Batch, class Colours>
void MemoisedColourRows(const ZoOperationArea& area, Colours&& colours) {
  const std::int32_t step = PixelBytes(*area.Bitmap);
  switch (step) {
    case 1:
      detail::MemoisedColourRows<Batch, 1>(area, step, colours);
      break;
    case 2:
      detail::MemoisedColourRows<Batch, 2>(area, step, colours);
      break;
    default:
      detail::MemoisedColourRows<Batch, 3>(area, step, colours);
      break;
  }
}

}  // namespace picta
