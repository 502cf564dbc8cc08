// The table of partial sums behind Blur's wrapped windows that go round the bitmap.
#pragma once

#include <cstdint>
#include <memory>

#include <picta/image/filters/blur_area.h>

namespace picta::filters {

class ZoWrappedSums {
 public:
  // False when memory runs out.
  bool Build(const ZoBitmap& source);
  const double* Table() const { return table_.get(); }

 private:
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  std::unique_ptr<double[]> table_;
};

}  // namespace picta::filters
