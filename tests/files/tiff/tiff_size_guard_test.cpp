// The TIFF size guard on its own, for files whose refusal the reader could not show without
// first taking the memory that the guard is there to save.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <picta/files/tiff/tiff_handle.h>
#include <picta/files/tiff/tiff_size_guard.h>
#include "support/decoder_fixtures.h"

namespace picta {
namespace {

// A codec without a known ratio bounds the samples as stored, not only the pixels: the fuzz
// finding's 131070 pixels would need rows of 4 GiB, while 16-bit RGBA of ImageMagick and tiffcp,
// eight bytes a pixel and beyond the allowance, still fits.
TEST(DeclaredImageFits, StoredSamplesOfUnboundedCodecsAreBoundToo) {
  const struct {
    const char* file;
    bool fits;
  } cases[] = {
      {"tiff/many_samples_unknown_codec.tif", false},
      {"tiff/rgba16_zstd_3000x3000.tif", true},
  };
  for (const auto& c : cases) {
    const std::string path = test::DataPath(c.file);
    TIFF* tiff = OpenQuietly(
        [&](TIFFOpenOptions* options) { return TIFFOpenExt(path.c_str(), "rm", options); });
    ASSERT_NE(tiff, nullptr) << c.file;
    EXPECT_EQ(DeclaredImageFits(tiff, std::filesystem::file_size(path)), c.fits) << c.file;
    TIFFClose(tiff);
  }
}

}  // namespace
}  // namespace picta
