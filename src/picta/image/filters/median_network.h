// Selection networks for the per-channel median of a window of bytes: the comparators of an
// odd-even merge sort, pruned to those that decide the middle value, applied to many pixels at
// once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picta::filters {

// Sixteen bytes: four pixels of four channels, compared lane by lane.
typedef std::uint8_t ZoByteLanes __attribute__((vector_size(16)));

class ZoMedianNetwork {
 public:
  // The network for windows of `count` values (at least 1).
  explicit ZoMedianNetwork(std::size_t count);

  // Inputs the network reads: count values, then padding the caller sets to 255.
  std::size_t Inputs() const { return inputs_; }
  // Leaves the median of values[0 .. count - 1] (lane by lane) in values[Middle()]; the other
  // entries are scrambled.
  void Apply(ZoByteLanes* values) const;
  std::size_t Middle() const { return middle_; }

 private:
  std::size_t inputs_;
  std::size_t middle_;
  std::vector<std::uint16_t> low_;
  std::vector<std::uint16_t> high_;
};

}  // namespace picta::filters
