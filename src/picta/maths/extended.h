// The precision that intermediate results are computed in before they are stored as floats.
#pragma once

#include <limits>

namespace numina {

// The x87 80-bit format: results are reproducible to the bit only with its 64-bit mantissa.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "needs the x87 extended format");

}  // namespace numina
