#include "ops/picture.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench_ops {
namespace {

using picta::ZoBitmap;

std::string Folder() {
  std::error_code error;
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path base =
      std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
  const std::filesystem::path folder = base / ("picta-bench-ops-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder, error);
  return folder.string();
}

std::u16string Wide(const std::string& name) { return {name.begin(), name.end()}; }

// Removes the scratch folder at exit.
struct ScratchFolder {
  std::string path = Folder();
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& Scratch() {
  static const ScratchFolder folder;
  return folder.path;
}

}  // namespace

const ZoBitmap& Picture() {
  static const ZoBitmap picture = [] {
    ZoBitmap bitmap;
    bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kWidth, kHeight);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      std::uint8_t* p = bitmap.Pixels + std::int64_t{y} * kWidth * 4;
      for (std::int32_t x = 0; x < kWidth; ++x, p += 4) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const auto noise = static_cast<std::int32_t>(state >> 59) - 16;
        const std::int32_t base[3] = {x * 255 / kWidth, y * 255 / kHeight,
                                      (x + y) * 255 / (kWidth + kHeight)};
        for (int c = 0; c < 3; ++c) {
          const std::int32_t v = base[c] + noise;
          p[c] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        p[3] = 255;
      }
    }
    return bitmap;
  }();
  return picture;
}

const std::string& PictureJpeg() {
  static const std::string name = [] {
    const std::string file = Scratch() + "/picture.jpg";
    return Picture().SaveJPEG(Wide(file).c_str(), 90, false) ? file : std::string();
  }();
  return name;
}

const std::string& PicturePng() {
  static const std::string name = [] {
    const std::string file = Scratch() + "/picture.png";
    return Picture().SavePNG(Wide(file).c_str()) ? file : std::string();
  }();
  return name;
}

}  // namespace bench_ops
