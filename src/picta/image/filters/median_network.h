// Selection networks for the per-channel median of a window of bytes: the comparators of an
// odd-even merge sort, pruned to those that decide the middle value, built at compile time and
// applied to sixteen bytes (four pixels) per comparator.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace picta::filters {

typedef std::uint8_t ZoByteLanes __attribute__((vector_size(16)));

// The comparators for `count` values padded with 255 to `Inputs` (a power of two): each puts
// the lesser value at Low and the greater at High.
template <std::size_t Count>
struct ZoMedianNetwork {
  static constexpr std::size_t Inputs = std::bit_ceil(Count);
  static constexpr std::size_t Middle = (Count - 1) / 2;
  static constexpr std::size_t Most = Inputs * Inputs;

  struct Comparators {
    std::array<std::uint8_t, Most> Low{};
    std::array<std::uint8_t, Most> High{};
    std::size_t Size = 0;
  };

  static constexpr Comparators Build() {
    Comparators all;
    for (std::size_t p = 1; p < Inputs; p *= 2) {
      for (std::size_t k = p; k >= 1; k /= 2) {
        for (std::size_t j = k % p; j + k < Inputs; j += 2 * k) {
          for (std::size_t i = 0; i < k && i < Inputs - j - k; ++i) {
            if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
              all.Low[all.Size] = static_cast<std::uint8_t>(i + j);
              all.High[all.Size] = static_cast<std::uint8_t>(i + j + k);
              ++all.Size;
            }
          }
        }
      }
    }
    // Padding holds the largest value: a comparator whose upper input is padding changes
    // nothing, one whose lower input is padding moves the padding up.
    std::array<bool, Inputs> padding{};
    for (std::size_t i = Count; i < Inputs; ++i) padding[i] = true;
    Comparators live;
    for (std::size_t c = 0; c < all.Size; ++c) {
      const std::size_t a = all.Low[c], b = all.High[c];
      if (padding[b]) continue;
      live.Low[live.Size] = all.Low[c];
      live.High[live.Size] = all.High[c];
      ++live.Size;
      if (padding[a]) {
        padding[a] = false;
        padding[b] = true;
      }
    }
    // Backwards from the middle output: only comparators that can reach it matter.
    std::array<bool, Inputs> needed{};
    needed[Middle] = true;
    std::array<bool, Most> keep{};
    for (std::size_t c = live.Size; c-- > 0;) {
      if (!needed[live.Low[c]] && !needed[live.High[c]]) continue;
      needed[live.Low[c]] = needed[live.High[c]] = true;
      keep[c] = true;
    }
    Comparators kept;
    for (std::size_t c = 0; c < live.Size; ++c) {
      if (!keep[c]) continue;
      kept.Low[kept.Size] = live.Low[c];
      kept.High[kept.Size] = live.High[c];
      ++kept.Size;
    }
    return kept;
  }

  static constexpr Comparators kNetwork = Build();

  // Leaves the median of values[0 .. Count - 1], lane by lane, in values[Middle]; the inputs
  // from Count on must hold 255.
  static void Apply(ZoByteLanes* values) {
    Unrolled(values, std::make_index_sequence<kNetwork.Size>());
  }

 private:
  template <std::size_t... C>
  static void Unrolled(ZoByteLanes* v, std::index_sequence<C...>) {
    (Compare(v[kNetwork.Low[C]], v[kNetwork.High[C]]), ...);
  }

  static void Compare(ZoByteLanes& a, ZoByteLanes& b) {
    const ZoByteLanes least = a < b ? a : b;
    b = a < b ? b : a;
    a = least;
  }
};

}  // namespace picta::filters
