// The fixtures in tests/data and decoding them through the decoder layer into plain vectors.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <picta/platform/gdiplus/gdiplus.h>

namespace picta::test {

// The 4 x 2 pattern of several fixtures (see tests/data/README.md), as R, G, B, A.
inline constexpr int kPattern[8][4] = {{255, 0, 0, 255},  {0, 255, 0, 128},    {0, 0, 255, 0},
                                       {255, 255, 255, 255}, {10, 20, 30, 255}, {200, 100, 50, 64},
                                       {0, 0, 0, 255},    {128, 128, 128, 255}};

inline std::string DataPath(const std::string& name) { return std::string(PICTA_TEST_DATA) + "/" + name; }

// A file that cannot be opened gives an empty vector, with no error reported.
inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read as soon as this returns.
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

struct Decoded {
  // Starts as a failure, so a result that was never filled in cannot pass for a decoded picture.
  gdiplus::Status status = gdiplus::GenericError;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  gdiplus::PixelFormat format = 0;
  std::vector<std::uint8_t> bgra;

  // B, G, R, A of pixel (x, y).
  std::vector<int> At(std::uint32_t x, std::uint32_t y) const {
    // Rows are packed without padding: in a picture 4 wide, pixel (1, 1) starts at (1 * 4 + 1) * 4
    // = 20. The coordinates are not checked. Returning int makes a failed comparison print numbers
    // instead of characters.
    const std::uint8_t* p = bgra.data() + (y * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

// Returns void because ASSERT_EQ needs it. A failed start is recorded but does not stop the
// caller.
inline void StartDecoder() {
  std::uintptr_t token = 0;
  gdiplus::StartupInput input;
  ASSERT_EQ(gdiplus::Startup(&token, &input, nullptr), gdiplus::Ok);
}

// When decoding fails, only status is meaningful: the size stays 0 and bgra stays empty.
inline Decoded DecodeWithLayer(const std::string& path, bool colourManaged = false) {
  StartDecoder();
  Decoded result;
  gdiplus::Image* image = nullptr;
  result.status = colourManaged ? gdiplus::CreateBitmapFromFileICM(path.c_str(), &image)
                                : gdiplus::CreateBitmapFromFile(path.c_str(), &image);
  if (result.status != gdiplus::Ok) {
    EXPECT_EQ(image, nullptr);
    return result;
  }
  gdiplus::GetImageWidth(image, &result.width);
  gdiplus::GetImageHeight(image, &result.height);
  gdiplus::GetImagePixelFormat(image, &result.format);
  // Sized before its address is taken below, since a later resize could move the storage.
  result.bgra.assign(std::size_t{result.width} * result.height * 4, 0);
  gdiplus::BitmapData data;
  data.Scan0 = result.bgra.data();
  data.Stride = static_cast<std::int32_t>(result.width * 4);
  const gdiplus::Rect all{0, 0, static_cast<std::int32_t>(result.width),
                          static_cast<std::int32_t>(result.height)};
  // The user-buffer flag makes the lock write into bgra through Scan0 and Stride. Asking for
  // 32bppARGB gives B, G, R, A bytes whatever the image's own format is, which is kept in
  // result.format.
  EXPECT_EQ(gdiplus::BitmapLockBits(image, &all,
                                    gdiplus::ImageLockModeRead | gdiplus::ImageLockModeUserInputBuf,
                                    gdiplus::PixelFormat32bppARGB, &data),
            gdiplus::Ok);
  gdiplus::BitmapUnlockBits(image, &data);
  gdiplus::DisposeImage(image);
  return result;
}

}  // namespace picta::test
