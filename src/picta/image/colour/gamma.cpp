/*
 * Applies the two gamma powers, by table for small values and through Power for the rest.
 * GammaDecode and GammaEncode both go through Lookup, which has both tables built when it first
 * needs one. The build runs under a spin lock and ends by setting a flag, so later lookups take no
 * lock.
 */
#include <picta/image/colour/gamma.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace picta {
namespace {

// 2.2 and its single-precision reciprocal, widened to double for the power function.
constexpr float kDecodeExponent = std::bit_cast<float>(std::uint32_t{0x400CCCCD});
constexpr float kEncodeExponent = std::bit_cast<float>(std::uint32_t{0x3EE8BA2E});
constexpr float kStepsPerUnit = 4096.0f;
constexpr float kTableLimit = 2.0f;

float Power(float x, float exponent) {
  return static_cast<float>(std::pow(double{x}, double{exponent}));
}

void Lookup(float& value, const std::array<float, kGammaTableSize>& table, float exponent) {
  // Written as a negation so that NaN goes to Power and is never converted to an index.
  if (!(value < kTableLimit)) {
    value = Power(value, exponent);
    return;
  }
  if (!GammaTablesBuilt.load(std::memory_order_acquire)) BuildGammaTables();
  // Must precede the conversion below, as a negative float has no defined value as an unsigned
  // index.
  if (!(value > 0.0f)) value = 0.0f;
  // Exact scaling by a power of two, so the index stays below 8192.
  value = table[static_cast<std::size_t>(value * kStepsPerUnit)];
}

}  // namespace

std::array<float, kGammaTableSize> GammaDecodeTable{};
std::array<float, kGammaTableSize> GammaEncodeTable{};
std::atomic<bool> GammaTablesBuilt{false};

// A local static is constructed on the first call, so the lock is ready even during static
// initialisation elsewhere.
basalt::ZoSpinLock& GammaTablesLock() {
  static basalt::ZoSpinLock lock;
  return lock;
}

void BuildGammaTables() {
  basalt::ZoSpinLockGuard guard(GammaTablesLock());
  // A thread that waited for the lock finds the tables done here. Relaxed order is enough because
  // the lock already orders the two threads.
  if (GammaTablesBuilt.load(std::memory_order_relaxed)) return;
  for (std::size_t i = 0; i < kGammaTableSize; ++i) {
    const float x = static_cast<float>(i) * (1.0f / kStepsPerUnit);
    GammaDecodeTable[i] = Power(x, kDecodeExponent);
    GammaEncodeTable[i] = Power(x, kEncodeExponent);
  }
  GammaTablesBuilt.store(true, std::memory_order_release);
}

void GammaDecode(float& value) { Lookup(value, GammaDecodeTable, kDecodeExponent); }

void GammaEncode(float& value) { Lookup(value, GammaEncodeTable, kEncodeExponent); }

}  // namespace picta
