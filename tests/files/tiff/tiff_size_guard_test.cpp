// The TIFF size guard on its own, for files whose refusal the reader could not show without
// first taking the memory that the guard is there to save.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <picta/files/tiff/tiff_handle.h>
#include <picta/files/tiff/tiff_size_guard.h>
#include "support/decoder_fixtures.h"
#include "support/scratch_folder.h"

namespace picta {
namespace {

bool Fits(const std::string& path, std::uint64_t fileSize) {
  TIFF* tiff = OpenQuietly(
      [&](TIFFOpenOptions* options) { return TIFFOpenExt(path.c_str(), "rm", options); });
  if (tiff == nullptr) {
    ADD_FAILURE() << path << " does not open";
    return false;
  }
  const bool fits = DeclaredImageFits(tiff, fileSize);
  TIFFClose(tiff);
  return fits;
}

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
    EXPECT_EQ(Fits(path, std::filesystem::file_size(path)), c.fits) << c.file;
  }
}

// Planes of 16-bit RGBA in zstd strips, 64 MiB as stored, said to come from files of 1 or 2 KiB:
// libtiff decodes the four planes of a strip into one buffer. Beyond the allowance that keeps to
// the bytes that the bitmap of the most pixels the file may declare would take, 32768 per file
// byte; eight bytes a pixel would let a 1 KiB file ask for all 64 MiB at once.
TEST(DeclaredImageFits, UnboundedCodecsDecodeToNoMoreBytesThanTheirMostPixelsTake) {
  const test::ScratchFolder folder;
  const std::string path = folder.Path("planes.tif");
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4096u);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2048u);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2048u);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
  char junk[16] = {};
  for (tstrip_t plane = 0; plane < 4; ++plane) {
    ASSERT_EQ(TIFFWriteRawStrip(tiff, plane, junk, sizeof junk), tmsize_t{sizeof junk});
  }
  TIFFClose(tiff);
  const struct {
    std::uint64_t fileSize;
    bool fits;
  } cases[] = {{2048, true}, {2047, false}, {1024, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Fits(path, c.fileSize), c.fits) << c.fileSize << " bytes";
  }
}

}  // namespace
}  // namespace picta
