// Quarter and half turns of a JPEG's DCT coefficients, block by block, with the frame
// parameters that turn with them.
#pragma once

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace picta {

enum class Turn { Quarter, Half, ThreeQuarters };

// The destination's frame after jpeg_copy_critical_parameters: a quarter turn swaps the image's
// sides and every component's sampling factors, and transposes the quantisation tables, since
// the coefficients they scale are transposed.
void TurnFrame(j_compress_ptr destination, Turn turn);

// Coefficient arrays for the turned image, requested from the source before
// jpeg_read_coefficients so that the library realises them with its own.
jvirt_barray_ptr* RequestTurnedArrays(j_decompress_ptr source, Turn turn);

// Fills turned from the source's coefficients. Blocks inside whole MCUs move to their turned
// places; those of a partial MCU at the far edges, which have no place to go in whole blocks,
// are only transposed or flipped where they lie.
void TurnCoefficients(j_decompress_ptr source, jvirt_barray_ptr* coefficients,
                      jvirt_barray_ptr* turned, Turn turn);

}  // namespace picta
