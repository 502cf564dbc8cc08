// Single-precision angle and tolerance constants; each is settled by its bit pattern, not by
// the decimal it approximates.
#pragma once

#include <bit>
#include <cstdint>

namespace numina {

inline constexpr float PI = std::bit_cast<float>(std::uint32_t{0x40490FDB});
inline constexpr float TWOPI = std::bit_cast<float>(std::uint32_t{0x40C90FDB});
inline constexpr float PIO2 = std::bit_cast<float>(std::uint32_t{0x3FC90FDB});
inline constexpr float PIO180 = std::bit_cast<float>(std::uint32_t{0x3C8EFA35});
inline constexpr float ONE80OPI = std::bit_cast<float>(std::uint32_t{0x42652EE0});
inline constexpr float TWOOPI = std::bit_cast<float>(std::uint32_t{0x3F22F983});
inline constexpr float Epsilon = std::bit_cast<float>(std::uint32_t{0x34C00000});
inline constexpr float FLOAT_EPSILON = std::bit_cast<float>(std::uint32_t{0x34000000});
inline constexpr float FLOAT_NORMALISE_EPSILON = std::bit_cast<float>(std::uint32_t{0x0554AD2E});

}  // namespace numina
