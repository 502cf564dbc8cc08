// The constants of the CIE L*a*b* conversions, shared by the extended-precision methods and the
// double-precision road.
#pragma once

#include <cstdint>

namespace picta::lab {

// D65 white.
inline constexpr float kWhiteX = 0.95047f;
inline constexpr float kWhiteZ = 1.08883f;
inline constexpr float kLinearLimit = 0.008856f;
inline constexpr float kLinearSlope = 7.787f;
inline constexpr float kLinearOffset = 0.13793103f;  // 16/116
inline constexpr float kCubeLimit = 0.206893f;
inline constexpr float kInverseLinearSlope = 0.12841916f;  // 1/7.787
// The first guess of the cube root estimate is the float whose bits are a third of t's plus this.
inline constexpr std::uint32_t kCubeRootBias = 0x2A508935u;
inline constexpr float kThird = 0.33333334f;
inline constexpr float kInverse116 = 0.00862069f;

}  // namespace picta::lab
