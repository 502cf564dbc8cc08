#include <picta/files/jpeg/coefficient_turn.h>

#include <utility>

namespace picta {
namespace {

bool SwapsSides(Turn turn) { return turn != Turn::Half; }

j_common_ptr Common(j_decompress_ptr source) { return reinterpret_cast<j_common_ptr>(source); }

// What one 8 x 8 block undergoes. Mirroring a block's columns negates its coefficients of odd
// horizontal frequency u, flipping its rows those of odd vertical frequency v, and transposing
// it swaps u and v.
struct BlockMove {
  bool Transpose;
  bool NegateOddU;
  bool NegateOddV;
};

void MoveBlock(const JCOEF* in, JCOEF* out, BlockMove move) {
  for (int v = 0; v < DCTSIZE; ++v) {
    for (int u = 0; u < DCTSIZE; ++u) {
      const JCOEF c = move.Transpose ? in[u * DCTSIZE + v] : in[v * DCTSIZE + u];
      const bool negate = (move.NegateOddU && (u & 1) != 0) != (move.NegateOddV && (v & 1) != 0);
      out[v * DCTSIZE + u] = negate ? static_cast<JCOEF>(-c) : c;
    }
  }
}

// A component's blocks in the turned image.
struct TurnedGrid {
  JDIMENSION Width;   // blocks that hold image data
  JDIMENSION Height;
  JDIMENSION WholeWidth;  // blocks inside whole MCUs
  JDIMENSION WholeHeight;
  int HSampling;
  int VSampling;
};

TurnedGrid TurnedGridOf(j_decompress_ptr source, const jpeg_component_info& component,
                        Turn turn) {
  const bool swaps = SwapsSides(turn);
  const JDIMENSION width = swaps ? source->image_height : source->image_width;
  const JDIMENSION height = swaps ? source->image_width : source->image_height;
  const int maxH = swaps ? source->max_v_samp_factor : source->max_h_samp_factor;
  const int maxV = swaps ? source->max_h_samp_factor : source->max_v_samp_factor;
  const int h = swaps ? component.v_samp_factor : component.h_samp_factor;
  const int v = swaps ? component.h_samp_factor : component.v_samp_factor;
  return TurnedGrid{swaps ? component.height_in_blocks : component.width_in_blocks,
                    swaps ? component.width_in_blocks : component.height_in_blocks,
                    width / static_cast<JDIMENSION>(maxH * DCTSIZE) * static_cast<JDIMENSION>(h),
                    height / static_cast<JDIMENSION>(maxV * DCTSIZE) * static_cast<JDIMENSION>(v),
                    h,
                    v};
}

JDIMENSION RoundUp(JDIMENSION n, int multiple) {
  const auto m = static_cast<JDIMENSION>(multiple);
  return (n + m - 1) / m * m;
}

// Every row of an array that is wholly in memory (no memory limit, no backing store), so that
// blocks can be reached in any order. Rows to be written are reached from the first on, as the
// library requires.
JBLOCKARRAY RowsOf(j_decompress_ptr source, jvirt_barray_ptr array, JDIMENSION rows,
                   bool writable) {
  auto* table = static_cast<JBLOCKARRAY>(
      (*source->mem->alloc_small)(Common(source), JPOOL_IMAGE, rows * sizeof(JBLOCKROW)));
  for (JDIMENSION r = 0; r < rows; ++r) {
    table[r] = (*source->mem->access_virt_barray)(Common(source), array, r, 1,
                                                  writable ? TRUE : FALSE)[0];
  }
  return table;
}

void TurnComponent(JBLOCKARRAY in, JBLOCKARRAY out, const TurnedGrid& grid, Turn turn) {
  for (JDIMENSION y = 0; y < grid.Height; ++y) {
    const bool wholeY = y < grid.WholeHeight;
    const JDIMENSION flippedY = wholeY ? grid.WholeHeight - 1 - y : y;
    for (JDIMENSION x = 0; x < grid.Width; ++x) {
      const bool wholeX = x < grid.WholeWidth;
      const JDIMENSION mirroredX = wholeX ? grid.WholeWidth - 1 - x : x;
      switch (turn) {
        case Turn::Quarter:  // a transpose, then a mirror
          MoveBlock(in[mirroredX][y], out[y][x], {true, wholeX, false});
          break;
        case Turn::Half:  // a mirror and a flip
          MoveBlock(in[flippedY][mirroredX], out[y][x], {false, wholeX, wholeY});
          break;
        case Turn::ThreeQuarters:  // a transpose, then a flip
          MoveBlock(in[x][flippedY], out[y][x], {true, false, wholeY});
          break;
      }
    }
  }
}

}  // namespace

void TurnFrame(j_compress_ptr destination, Turn turn) {
  if (!SwapsSides(turn)) return;
  std::swap(destination->image_width, destination->image_height);
  for (int ci = 0; ci < destination->num_components; ++ci) {
    jpeg_component_info& component = destination->comp_info[ci];
    std::swap(component.h_samp_factor, component.v_samp_factor);
  }
  for (JQUANT_TBL* table : destination->quant_tbl_ptrs) {
    if (table == nullptr) continue;
    for (int v = 0; v < DCTSIZE; ++v) {
      for (int u = v + 1; u < DCTSIZE; ++u) {
        std::swap(table->quantval[v * DCTSIZE + u], table->quantval[u * DCTSIZE + v]);
      }
    }
  }
}

jvirt_barray_ptr* RequestTurnedArrays(j_decompress_ptr source, Turn turn) {
  auto* arrays = static_cast<jvirt_barray_ptr*>((*source->mem->alloc_small)(
      Common(source), JPOOL_IMAGE,
      static_cast<std::size_t>(source->num_components) * sizeof(jvirt_barray_ptr)));
  for (int ci = 0; ci < source->num_components; ++ci) {
    const TurnedGrid grid = TurnedGridOf(source, source->comp_info[ci], turn);
    // Zeroed, because the writer reads the padding rows of the last MCU row that no block moves
    // into.
    arrays[ci] = (*source->mem->request_virt_barray)(
        Common(source), JPOOL_IMAGE, TRUE, RoundUp(grid.Width, grid.HSampling),
        RoundUp(grid.Height, grid.VSampling), static_cast<JDIMENSION>(grid.VSampling));
  }
  return arrays;
}

void TurnCoefficients(j_decompress_ptr source, jvirt_barray_ptr* coefficients,
                      jvirt_barray_ptr* turned, Turn turn) {
  for (int ci = 0; ci < source->num_components; ++ci) {
    const jpeg_component_info& component = source->comp_info[ci];
    const TurnedGrid grid = TurnedGridOf(source, component, turn);
    const JBLOCKARRAY in = RowsOf(source, coefficients[ci], component.height_in_blocks, false);
    const JBLOCKARRAY out = RowsOf(source, turned[ci], grid.Height, true);
    TurnComponent(in, out, grid, turn);
  }
}

}  // namespace picta
