// Brightness scaling then global contrast of four standard 32-bit colours at once with AVX2,
// in double precision where the colour methods use extended precision. Where double might
// round a float differently, a colour is left unsure, to be worked out by those methods.
#pragma once

#include <array>
#include <cstdint>

#include <picta/image/colour/brightness_contrast_pixels.h>

namespace picta::brightness_contrast {

inline constexpr int kAvx2Colours = 16;

struct ZoByteQuad {
  // Blue, green and red of each colour, in place.
  std::array<std::uint8_t, 3> Colours[kAvx2Colours];
  // Set where the bytes are those of the extended-precision steps.
  bool Sure[kAvx2Colours];
};

// Whether this processor runs the AVX2 colour kernels (this one and the four-colour L*a*b*
// steps) and the tests have not ruled it out.
bool UseAvx2();

// For tests: whether the AVX2 kernels may be taken where the processor has it (by default it
// may), so that the portable road is tested on any processor.
void AllowAvx2(bool allowed);

// BrightnessThenContrast with the exact brightness (not fast) of every colour of quad. Needs
// AVX2 and the gamma tables.
void BrightnessThenContrastAvx2(const ZoByteGamma& gamma, float factor, float contrast,
                                ZoByteQuad& quad);

}  // namespace picta::brightness_contrast
