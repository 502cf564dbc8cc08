// Gamma 2.2 decoding and encoding through two lookup tables over 0 to 2, built on first use.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include <picta/core/spin_lock.h>

namespace picta {

// Entry i holds the power of i / 4096; the last entry is built but never read.
inline constexpr std::size_t kGammaTableSize = 8193;
extern std::array<float, kGammaTableSize> GammaDecodeTable;
extern std::array<float, kGammaTableSize> GammaEncodeTable;
// Set with release order once both tables are complete; read with acquire order.
extern std::atomic<bool> GammaTablesBuilt;
basalt::ZoSpinLock& GammaTablesLock();

// Fills both tables unless another thread has done so; safe to call from many threads.
void BuildGammaTables();

// value becomes value^2.2 (GammaDecode) or value^(1/2.2) (GammaEncode). Below 2 the table
// entry at the largest multiple of 1/4096 not above value, with values not above 0 giving 0;
// from 2 up, and for NaN, the power function.
void GammaDecode(float& value);
void GammaEncode(float& value);

}  // namespace picta
