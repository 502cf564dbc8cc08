#include <picta/image/filters/median_network.h>

#include <algorithm>
#include <utility>

namespace picta::filters {

ZoMedianNetwork::ZoMedianNetwork(std::size_t count) : inputs_(1), middle_((count - 1) / 2) {
  while (inputs_ < count) inputs_ *= 2;
  std::vector<std::pair<std::size_t, std::size_t>> all;
  for (std::size_t p = 1; p < inputs_; p *= 2) {
    for (std::size_t k = p; k >= 1; k /= 2) {
      for (std::size_t j = k % p; j + k < inputs_; j += 2 * k) {
        for (std::size_t i = 0; i < std::min(k, inputs_ - j - k); ++i) {
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) all.emplace_back(i + j, i + j + k);
        }
      }
    }
  }
  // The padding holds the largest value, so a comparator whose upper input is padding keeps
  // both as they are; one whose lower input is padding moves the padding up.
  std::vector<bool> padding(inputs_, false);
  for (std::size_t i = count; i < inputs_; ++i) padding[i] = true;
  std::vector<std::pair<std::size_t, std::size_t>> live;
  for (const auto& [a, b] : all) {
    if (padding[b]) continue;
    live.emplace_back(a, b);
    if (padding[a]) {
      padding[a] = false;
      padding[b] = true;
    }
  }
  // Backwards from the middle output: only comparators that can reach it matter.
  std::vector<bool> needed(inputs_, false);
  needed[middle_] = true;
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    if (!needed[it->first] && !needed[it->second]) continue;
    needed[it->first] = needed[it->second] = true;
    kept.push_back(*it);
  }
  std::reverse(kept.begin(), kept.end());
  for (const auto& [a, b] : kept) {
    low_.push_back(static_cast<std::uint16_t>(a));
    high_.push_back(static_cast<std::uint16_t>(b));
  }
}

void ZoMedianNetwork::Apply(ZoByteLanes* values) const {
  const std::size_t n = low_.size();
  for (std::size_t i = 0; i < n; ++i) {
    ZoByteLanes& a = values[low_[i]];
    ZoByteLanes& b = values[high_[i]];
    const ZoByteLanes least = a < b ? a : b;
    b = a < b ? b : a;
    a = least;
  }
}

}  // namespace picta::filters
