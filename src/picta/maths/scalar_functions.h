// Scalar functions computed in extended precision and rounded once to float.
#pragma once

namespace numina {

// The arc cosine of |x|, in 0 to pi/2; NaN when |x| > 1 or x is NaN.
float Acos(float x);

float Sqrt(float x);

}  // namespace numina
