// Resampling to a new size: the exact box shrink for sizes that divide evenly, and the
// nearest-sample and area-weighted paths, stepping through the source in 16.16 fixed point,
// all over slices of the new rows. Also the resized-copy constructor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include <picta/core/core_allocator.h>
#include <picta/image/operation_area.h>
#include <picta/image/pixel_block.h>
#include <picta/image/geometry/pixel_moves.h>

namespace picta {
namespace {

using ZoRGBA = ZoBitmap::ZoRGBA;
using ZoRGBAHDR = ZoBitmap::ZoRGBAHDR;

constexpr std::int64_t kFixedOne = 65536;
constexpr std::int32_t kFixedShift = 16;
// Sums of 8-bit channels up to this are turned into bytes through a table.
constexpr std::int64_t kLargestTabledSum = 65535;

// The exact box shrink of 8-bit sources: each channel is the sum over its block times
// 1 / (blockPixels * 255), then ToUInt8; small blocks look the result up in a table.
class ZoChannelMean {
 public:
  explicit ZoChannelMean(std::int64_t blockPixels)
      : scale_(1.0f / static_cast<float>(blockPixels * 255)),
        largest_(blockPixels * 255),
        table_(largest_ <= kLargestTabledSum ? static_cast<std::uint64_t>(largest_) + 1 : 0) {
    if (largest_ > kLargestTabledSum || table_.Bytes() == nullptr) return;
    for (std::int64_t sum = 0; sum <= largest_; ++sum) {
      table_.Bytes()[sum] = Compute(static_cast<std::uint64_t>(sum));
    }
    tabled_ = table_.Bytes();
  }

  std::uint8_t operator()(std::uint64_t sum) const {
    return tabled_ != nullptr ? tabled_[sum] : Compute(sum);
  }

  // A multiplier and shift that give the table's byte for every sum, (sum x multiplier) >>
  // shift, for sums below 1024: the multiplier below 65536 and the shift from 10 to 26, so
  // that 16-bit lanes compute it as the high half of (sum << 6) x multiplier, shifted by
  // shift - 10. False when the table is not there or no such pair is found.
  bool Multiplier(std::uint32_t& multiplier, std::uint32_t& shift) const {
    if (tabled_ == nullptr || largest_ < 1 || largest_ >= 1024) return false;
    for (std::uint32_t s = 10; s <= 26; ++s) {
      const auto estimate = static_cast<std::uint64_t>(
          std::ldexp(255.9999 / static_cast<double>(largest_), static_cast<int>(s)));
      for (std::uint64_t m = estimate > 0 ? estimate - 1 : 0; m <= estimate + 2; ++m) {
        if (m > 0xFFFFu) break;
        bool all = true;
        for (std::int64_t sum = 0; sum <= largest_ && all; ++sum) {
          all = ((static_cast<std::uint64_t>(sum) * m) >> s) == tabled_[sum];
        }
        if (all) {
          multiplier = static_cast<std::uint32_t>(m);
          shift = s;
          return true;
        }
      }
    }
    return false;
  }

 private:
  std::uint8_t Compute(std::uint64_t sum) const {
    return ZoRGBA::ToUInt8(static_cast<float>(sum) * scale_);
  }

  float scale_;
  std::int64_t largest_;
  ZoScratchBlock table_;
  const std::uint8_t* tabled_ = nullptr;
};

// Sums the fx x fy block of 8-bit colours whose top-left is at from, row by row.
template <bool Standard>
void SumBlock(const ZoBitmap& source, const std::uint8_t* from, std::int64_t fx, std::int64_t fy,
              std::uint64_t (&sum)[4]) {
  const std::ptrdiff_t step = PixelBytes(source);
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(source.Width) * step;
  for (std::int64_t by = 0; by < fy; ++by, from += stride) {
    const std::uint8_t* p = from;
    for (std::int64_t bx = 0; bx < fx; ++bx, p += step) {
      ZoRGBA c;
      if constexpr (Standard) {
        std::memcpy(&c, p, sizeof c);
      } else {
        c = source.ReadPixel(p);
      }
      sum[0] += c.Blue;
      sum[1] += c.Green;
      sum[2] += c.Red;
      sum[3] += c.Alpha;
    }
  }
}

// Bitmap is the resized bitmap, whose layout the new block takes; Source keeps its pixels
// until the run is over. A slice's rows are rows of the new block.
struct ZoShrinkArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  std::uint8_t* Pixels = nullptr;
  const ZoChannelMean* Mean = nullptr;
  // The mean's multiplier and shift, for the halving of standard pixels.
  std::uint32_t Multiplier = 0;
  std::uint32_t Shift = 0;
};

template <bool Standard>
void ShrinkBytes(const ZoShrinkArea& area) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& bitmap = *area.Bitmap;
  const std::int64_t fx = source.Width / area.Width;
  const std::int64_t fy = source.Height / area.AreaHeight;
  const ZoChannelMean& mean = *area.Mean;
  const std::int32_t step = PixelBytes(bitmap);
  const std::ptrdiff_t blockStep = fx * PixelBytes(source);
  std::uint8_t* to = area.Pixels + std::int64_t{area.Y} * area.Width * step;
  for (std::int32_t i = area.Y; i < area.Y + area.Height; ++i) {
    const std::uint8_t* from = source.PixelAddress(0, static_cast<std::int32_t>(i * fy));
    for (std::int32_t j = 0; j < area.Width; ++j, to += step, from += blockStep) {
      std::uint64_t sum[4] = {0, 0, 0, 0};
      SumBlock<Standard>(source, from, fx, fy, sum);
      const ZoRGBA c(mean(sum[2]), mean(sum[1]), mean(sum[0]), mean(sum[3]));
      if constexpr (Standard) {
        std::memcpy(to, &c, sizeof c);
      } else {
        bitmap.WritePixel(to, c);
      }
    }
  }
}

// The 2 x 2 blocks of standard pixels that every halving (a mipmap chain's) shrinks: the same
// sums and means as ShrinkBytes, with the block size known to the compiler.
void ShrinkStandardHalves(const ZoShrinkArea& area) {
  const ZoBitmap& source = *area.Source;
  const ZoChannelMean& mean = *area.Mean;
  const std::ptrdiff_t stride = std::ptrdiff_t{source.Width} * 4;
  std::uint8_t* to = area.Pixels + std::int64_t{area.Y} * area.Width * 4;
  for (std::int32_t i = area.Y; i < area.Y + area.Height; ++i) {
    const std::uint8_t* top = source.Pixels + 2 * i * stride;
    const std::uint8_t* bottom = top + stride;
    for (std::int32_t j = 0; j < area.Width; ++j, top += 8, bottom += 8, to += 4) {
      for (std::int32_t k = 0; k < 4; ++k) {
        to[k] = mean(std::uint64_t{top[k]} + top[k + 4] + bottom[k] + bottom[k + 4]);
      }
    }
  }
}

// Four target pixels from eight source pixels of two rows: the channel sums in 16-bit lanes
// and the mean as ZoChannelMean::Multiplier describes it.
void HalveFourPixels(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* to,
                     __m128i multiplier, __m128i shift) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i topLeft = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
  const __m128i topRight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16));
  const __m128i bottomLeft = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
  const __m128i bottomRight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16));
  // Each holds two source columns' sums over both rows, channel by channel.
  const __m128i columns01 = _mm_add_epi16(_mm_unpacklo_epi8(topLeft, zero),
                                          _mm_unpacklo_epi8(bottomLeft, zero));
  const __m128i columns23 = _mm_add_epi16(_mm_unpackhi_epi8(topLeft, zero),
                                          _mm_unpackhi_epi8(bottomLeft, zero));
  const __m128i columns45 = _mm_add_epi16(_mm_unpacklo_epi8(topRight, zero),
                                          _mm_unpacklo_epi8(bottomRight, zero));
  const __m128i columns67 = _mm_add_epi16(_mm_unpackhi_epi8(topRight, zero),
                                          _mm_unpackhi_epi8(bottomRight, zero));
  const __m128i sums01 = _mm_add_epi16(_mm_unpacklo_epi64(columns01, columns23),
                                       _mm_unpackhi_epi64(columns01, columns23));
  const __m128i sums23 = _mm_add_epi16(_mm_unpacklo_epi64(columns45, columns67),
                                       _mm_unpackhi_epi64(columns45, columns67));
  const auto mean = [&](__m128i sums) {
    return _mm_srl_epi16(_mm_mulhi_epu16(_mm_slli_epi16(sums, 6), multiplier), shift);
  };
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(mean(sums01), mean(sums23)));
}

// ShrinkStandardHalves with the mean as a multiplication, four target pixels at a time, the
// rest of a row one channel at a time; the multiplier is checked against the table for every
// sum.
void ShrinkStandardHalvesByMultiplier(const ZoShrinkArea& area) {
  const ZoBitmap& source = *area.Source;
  const std::uint32_t multiplier = area.Multiplier;
  const std::uint32_t shift = area.Shift;
  const __m128i lanesMultiplier = _mm_set1_epi16(static_cast<std::int16_t>(multiplier));
  const __m128i lanesShift = _mm_cvtsi32_si128(static_cast<std::int32_t>(shift) - 10);
  const std::ptrdiff_t stride = std::ptrdiff_t{source.Width} * 4;
  // Held apart from the record, which the byte stores might otherwise alias.
  const std::int32_t rowBytes = area.Width * 4;
  const std::int32_t end = area.Y + area.Height;
  std::uint8_t* to = area.Pixels + std::int64_t{area.Y} * rowBytes;
  for (std::int32_t i = area.Y; i < end; ++i, to += rowBytes) {
    const std::uint8_t* top = source.Pixels + 2 * i * stride;
    const std::uint8_t* bottom = top + stride;
    std::int32_t j = 0;
    for (; j + 16 <= rowBytes; j += 16) {
      HalveFourPixels(top + 2 * j, bottom + 2 * j, to + j, lanesMultiplier, lanesShift);
    }
    for (; j < rowBytes; j += 4) {
      for (std::int32_t k = 0; k < 4; ++k) {
        const std::int32_t at = 2 * j + k;
        const std::uint32_t sum =
            std::uint32_t{top[at]} + top[at + 4] + bottom[at] + bottom[at + 4];
        to[j + k] = static_cast<std::uint8_t>((sum * multiplier) >> shift);
      }
    }
  }
}

void ShrinkFloats(const ZoShrinkArea& area) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& bitmap = *area.Bitmap;
  const std::int32_t fx = source.Width / area.Width;
  const std::int32_t fy = source.Height / area.AreaHeight;
  const float scale = 1.0f / static_cast<float>(static_cast<std::int64_t>(fx) * fy);
  const std::int32_t step = PixelBytes(bitmap);
  std::uint8_t* to = area.Pixels + std::int64_t{area.Y} * area.Width * step;
  for (std::int32_t i = area.Y; i < area.Y + area.Height; ++i) {
    for (std::int32_t j = 0; j < area.Width; ++j, to += step) {
      ZoRGBAHDR sum;
      for (std::int32_t by = 0; by < fy; ++by) {
        for (std::int32_t bx = 0; bx < fx; ++bx) {
          const ZoRGBAHDR c = source.PixelHDR(j * fx + bx, i * fy + by);
          sum.Blue += c.Blue;
          sum.Green += c.Green;
          sum.Red += c.Red;
          sum.Alpha += c.Alpha;
        }
      }
      bitmap.WritePixelHDR(
          to, ZoRGBAHDR(sum.Red * scale, sum.Green * scale, sum.Blue * scale, sum.Alpha * scale));
    }
  }
}

// Box average of whole blocks into a new block, over slices of its rows.
bool ExactShrink(ZoBitmap& bitmap, const ZoBitmap& source, std::int32_t width,
                 std::int32_t height) {
  const std::int64_t bytes = bitmap.NumPixelBytes(width, height, -1);
  if (bytes < 0) return false;
  const bool hdr = source.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR;
  const ZoChannelMean mean(hdr ? 1 : std::int64_t{source.Width / width} * (source.Height / height));
  auto areas = AllocateOperationAreas<ZoShrinkArea>(
      NumOperationAreas(NumOperationThreads(), height), &bitmap, 0, 0, width, height);
  if (!areas) return false;
  auto* pixels = static_cast<std::uint8_t*>(core_malloc(static_cast<std::uint64_t>(bytes), 16));
  if (pixels == nullptr) return false;
  ZoShrinkArea& first = areas.First();
  first.Source = &source;
  first.Pixels = pixels;
  first.Mean = &mean;
  if (hdr) {
    RunOperationAreas(areas, ShrinkFloats);
  } else if (IsStandardRgba(source) && SameLayout(source, bitmap)) {
    const bool halves = source.Width / width == 2 && source.Height / height == 2;
    if (halves && mean.Multiplier(first.Multiplier, first.Shift)) {
      RunOperationAreas(areas, ShrinkStandardHalvesByMultiplier);
    } else {
      RunOperationAreas(areas, halves ? ShrinkStandardHalves : ShrinkBytes<true>);
    }
  } else {
    RunOperationAreas(areas, ShrinkBytes<false>);
  }
  ReplacePixelBlock(bitmap, pixels, width, height);
  return true;
}

// One source column (or row) that a target pixel covers, with the share it covers.
struct ZoSpan {
  std::int32_t Index;
  float Weight;
};

// The spans of the fixed-point interval [start, end), in order.
template <class Visit>
void VisitSpans(std::int64_t start, std::int64_t end, Visit visit) {
  for (std::int64_t at = start; at < end;) {
    const std::int64_t index = at >> kFixedShift;
    const std::int64_t next = std::min(end, (index + 1) << kFixedShift);
    visit(ZoSpan{static_cast<std::int32_t>(index),
                 static_cast<float>(next - at) / static_cast<float>(kFixedOne)});
    at = next;
  }
}

// Bitmap is the new block; Source keeps its pixels until the run is over.
struct ZoResizeArea : ZoOperationArea {
  const ZoBitmap* Source = nullptr;
  std::int64_t StepY = 0;
  float Norm = 0.0f;
  bool Bytes = false;
  // Nearest path: the source column of each target column.
  const std::int32_t* Columns = nullptr;
  // Area path: target column j covers Spans[First[j]] to Spans[First[j + 1] - 1].
  const ZoSpan* Spans = nullptr;
  const std::int32_t* First = nullptr;
};

void NearestSlice(ZoResizeArea& area) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& target = *area.Bitmap;
  for (std::int32_t i = area.Y; i < area.Y + area.Height; ++i) {
    const auto sy = static_cast<std::int32_t>((i * area.StepY) >> kFixedShift);
    std::uint8_t* to = target.PixelAddress(0, i);
    if (area.Bytes) {
      const std::uint8_t* row = source.PixelAddress(0, sy);
      for (std::int32_t j = 0; j < area.Width; ++j, to += 4) {
        std::memcpy(to, row + static_cast<std::ptrdiff_t>(area.Columns[j]) * 4, 4);
      }
      continue;
    }
    const std::int32_t step = PixelBytes(target);
    for (std::int32_t j = 0; j < area.Width; ++j, to += step) {
      MovePixel(source, source.PixelAddress(area.Columns[j], sy), target, to);
    }
  }
}

template <class Pixels>
void AreaRows(ZoResizeArea& area, const Pixels& pixels) {
  const ZoBitmap& source = *area.Source;
  ZoBitmap& target = *area.Bitmap;
  const std::int32_t step = PixelBytes(target);
  const std::ptrdiff_t sourceStep = PixelBytes(source);
  const std::ptrdiff_t sourceStride = sourceStep * source.Width;
  for (std::int32_t i = area.Y; i < area.Y + area.Height; ++i) {
    std::uint8_t* to = target.PixelAddress(0, i);
    for (std::int32_t j = 0; j < area.Width; ++j, to += step) {
      const ZoSpan* first = area.Spans + area.First[j];
      const ZoSpan* last = area.Spans + area.First[j + 1];
      ZoRGBAHDR sum;
      VisitSpans(i * area.StepY, (i + 1) * area.StepY, [&](ZoSpan row) {
        const float rowWeight = row.Weight * area.Norm;
        const std::uint8_t* line = source.Pixels + row.Index * sourceStride;
        for (const ZoSpan* column = first; column != last; ++column) {
          const ZoRGBAHDR c = pixels.Read(source, line + column->Index * sourceStep);
          sum.Blue += c.Blue * column->Weight * rowWeight;
          sum.Green += c.Green * column->Weight * rowWeight;
          sum.Red += c.Red * column->Weight * rowWeight;
          sum.Alpha += c.Alpha * column->Weight * rowWeight;
        }
      });
      pixels.Write(target, to, sum);
    }
  }
}

void AreaSlice(ZoResizeArea& area) {
  if (area.Bytes) {
    AreaRows(area, ZoStandardPixels());
  } else {
    AreaRows(area, ZoAccessorPixels());
  }
}

// Nearest samples or area weights over slices of the new block.
bool Resample(ZoBitmap& bitmap, const ZoBitmap& source, std::int32_t width, std::int32_t height,
              bool filtered) {
  ZoBitmap block;
  if (!CreateBlockLike(block, bitmap, width, height)) return false;
  const std::int64_t stepX = source.Width * kFixedOne / width;
  const bool weighted =
      filtered && (bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA ||
                   bitmap.PixelFormatDescriptor.Format == ZoBitmap::PIXEL_FORMAT_RGBA_HDR);
  // Nearest: one column index per target column. Area: the first-span indices, then at most
  // one span per target column and one per source column.
  const std::uint64_t tableBytes =
      weighted ? (width + 1) * sizeof(std::int32_t) +
                     (static_cast<std::uint64_t>(width) + source.Width) * sizeof(ZoSpan)
               : width * sizeof(std::int32_t);
  ZoScratchBlock tables(tableBytes);
  if (tables.Bytes() == nullptr) return false;
  auto* first = reinterpret_cast<std::int32_t*>(tables.Bytes());
  ZoSpan* spans = weighted ? reinterpret_cast<ZoSpan*>(first + width + 1) : nullptr;
  std::int32_t count = 0;
  for (std::int32_t j = 0; j < width; ++j) {
    if (!weighted) {
      first[j] = static_cast<std::int32_t>((j * stepX) >> kFixedShift);
      continue;
    }
    first[j] = count;
    VisitSpans(j * stepX, (j + 1) * stepX, [&](ZoSpan span) { spans[count++] = span; });
  }
  if (weighted) first[width] = count;

  auto areas = AllocateOperationAreas<ZoResizeArea>(
      NumOperationAreas(NumOperationThreads(), height), &block, 0, 0, width, height);
  if (!areas) return false;
  ZoResizeArea& record = areas.First();
  record.Source = &source;
  record.StepY = source.Height * kFixedOne / height;
  record.Bytes = IsStandardRgba(source) && SameLayout(source, bitmap);
  if (weighted) {
    const float sx = static_cast<float>(source.Width) / static_cast<float>(width);
    const float sy = static_cast<float>(source.Height) / static_cast<float>(height);
    record.Norm = (1.0f / sx) / sy;
    record.Spans = spans;
    record.First = first;
    RunOperationAreas(areas, AreaSlice);
  } else {
    record.Columns = first;
    RunOperationAreas(areas, NearestSlice);
  }
  ReplacePixelBlock(bitmap, block);
  return true;
}

}  // namespace

bool ZoBitmap::Resize(std::int32_t width, std::int32_t height, bool filtered) {
  return ResizeFrom(width, height, filtered, *this);
}

bool ZoBitmap::ResizeFrom(std::int32_t width, std::int32_t height, bool filtered,
                          const ZoBitmap& source) {
  if (width < 0 || height < 0) return false;
  if (width == Width && height == Height) {
    if (&source != this) source.Copy(*this, 0, 0, 0, 0, width, height);
    return true;
  }
  if (width == 0 || height == 0) {
    ReplacePixelBlock(*this, nullptr, 0, 0);
    return true;
  }
  if (IsCompressed() || source.IsCompressed() || !source.IsValid() || source.Width < 1 ||
      source.Height < 1) {
    return false;
  }
  // Sides that divide evenly are never smaller than the target's.
  if (filtered && source.Width % width == 0 && source.Height % height == 0) {
    return ExactShrink(*this, source, width, height);
  }
  return Resample(*this, source, width, height, filtered);
}

ZoBitmap::ZoBitmap(const ZoBitmap& rhs, std::int32_t width, std::int32_t height, bool filtered) {
  if (!CopyLayout(*this, rhs)) return;
  if (width < 0 || height < 0 || !rhs.IsValid()) {
    Destroy();
    return;
  }
  if (width != rhs.Width || height != rhs.Height) {
    if (!ResizeFrom(width, height, filtered, rhs)) Destroy();
    return;
  }
  const std::int64_t bytes = NumPixelBytes();
  if (bytes >= 0) {
    Pixels = static_cast<std::uint8_t*>(core_malloc(static_cast<std::uint64_t>(bytes), 16));
  }
  if (Pixels == nullptr) {
    Destroy();
    return;
  }
  std::memcpy(Pixels, rhs.Pixels, static_cast<std::size_t>(bytes));
}

}  // namespace picta
