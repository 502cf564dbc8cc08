/*
 * Builds the benchmark pictures and the files made from them, each at its first request, and keeps
 * them until exit. The requests form a chain of function-local statics: the OpenEXR file asks for
 * the HDR copy, which asks for the standard picture. Files go into one scratch folder per process,
 * removed at exit. The DNG is assembled byte by byte here, from the picture's pixels and a list of
 * TIFF entries. A first request does all the building, so it belongs before a timed loop.
 */
#include "ops/picture.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ops/photo.h"

namespace bench_ops {
namespace {

using picta::ZoBitmap;

// Prefers the memory-backed /dev/shm, which keeps disk speed out of the timings, and falls back to
// the temporary directory. The process id keeps concurrent runs apart. A failure to create the
// folder is not reported here; it shows when a file in it cannot be written.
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

// The folder is made at the first call, so a process that asks for no file leaves none behind.
const std::string& Scratch() {
  static const ScratchFolder folder;
  return folder.path;
}

// A TIFF directory entry with its value's bytes, little-endian.
struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  std::vector<std::uint8_t> value;
};

constexpr std::uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5,
                        kSrational = 10;

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Rationals are passed as numerator and denominator in turn, 4 bytes each, and count as pairs: the
// 18 numbers of the colour matrix become a count of 9 and 72 bytes. Negative numbers keep their
// low bytes in two's complement, as the signed type expects.
Entry Numbers(std::uint16_t tag, std::uint16_t type, std::vector<std::int64_t> values) {
  const int bytes = type == kByte ? 1 : type == kShort ? 2 : 4;
  Entry e{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (const std::int64_t v : values) Put(e.value, static_cast<std::uint64_t>(v), bytes);
  if (type == kRational || type == kSrational) e.count /= 2;
  return e;
}

Entry Text(std::uint16_t tag, const std::string& text) {
  Entry e{tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), {}};
  e.value.assign(text.begin(), text.end());
  e.value.push_back(0);
  return e;
}

// The mosaic's samples first, then the values that do not fit an entry, then the directory.
std::vector<std::uint8_t> Dng(const ZoBitmap& picture) {
  // Byte order, the TIFF number 42, and 4 bytes for the directory's offset, which is filled in
  // once it is known.
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
  const std::uint64_t samples = std::uint64_t{kWidth} * kHeight;
  out.reserve(samples * 2 + 4096);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    const std::uint8_t* p = picture.Pixels + std::int64_t{y} * kWidth * 4;
    for (std::int32_t x = 0; x < kWidth; ++x, p += 4) {
      // Red, green, blue are bytes 2, 1, 0 of a pixel.
      const int colour = (y % 2) + (x % 2);
      // Keeps one channel per pixel: red where x and y are both even, blue where both are odd,
      // green elsewhere, matching the pattern {0, 1, 1, 2} in tag 33422. Levels run from 256 for 0
      // to 256 + 255 * 15 = 4081 for 255, between the black level 256 and the white level 4095
      // given below.
      Put(out, 256 + std::uint32_t{p[2 - colour]} * 15, 2);
    }
  }
  // TIFF wants entries in ascending tag order, so a new one must go in its sorted place. Tag 273
  // is the offset of the samples, 8 because they follow the header directly.
  std::vector<Entry> entries = {
      Numbers(254, kLong, {0}),
      Numbers(256, kLong, {kWidth}),
      Numbers(257, kLong, {kHeight}),
      Numbers(258, kShort, {16}),
      Numbers(259, kShort, {1}),
      Numbers(262, kShort, {32803}),
      Text(271, "Velmora"),
      Text(272, "Bench Camera"),
      Numbers(273, kLong, {8}),
      Numbers(274, kShort, {1}),
      Numbers(277, kShort, {1}),
      Numbers(278, kLong, {kHeight}),
      Numbers(279, kLong, {static_cast<std::int64_t>(samples * 2)}),
      Numbers(284, kShort, {1}),
      Numbers(33421, kShort, {2, 2}),
      Numbers(33422, kByte, {0, 1, 1, 2}),
      Numbers(50706, kByte, {1, 4, 0, 0}),
      Numbers(50707, kByte, {1, 1, 0, 0}),
      Text(50708, "Velmora Bench Camera"),
      Numbers(50710, kByte, {0, 1, 2}),
      Numbers(50711, kShort, {1}),
      Numbers(50714, kLong, {256}),
      Numbers(50717, kLong, {4095}),
      // XYZ to linear sRGB, in ten-thousandths.
      Numbers(50721, kSrational,
              {32406, 10000, -15372, 10000, -4986, 10000, -9689, 10000, 18758, 10000, 415,
               10000, 557, 10000, -2040, 10000, 10570, 10000}),
      Numbers(50728, kRational, {1, 1, 1, 1, 1, 1}),
      Numbers(50778, kShort, {21}),
  };
  std::vector<std::uint32_t> fields;
  for (const Entry& e : entries) {
    // A value of up to 4 bytes sits in the entry itself, first byte lowest: {0, 1, 1, 2} becomes
    // 0x02010100. A longer one is appended to the file and the field holds its offset.
    if (e.value.size() <= 4) {
      std::uint32_t field = 0;
      for (std::size_t i = 0; i < e.value.size(); ++i) {
        field |= std::uint32_t{e.value[i]} << (8 * i);
      }
      fields.push_back(field);
    } else {
      // TIFF offsets must be even; the 13 bytes of "Bench Camera" with its terminator would leave
      // the next value at an odd one.
      if (out.size() % 2 != 0) out.push_back(0);
      fields.push_back(static_cast<std::uint32_t>(out.size()));
      out.insert(out.end(), e.value.begin(), e.value.end());
    }
  }
  if (out.size() % 2 != 0) out.push_back(0);
  const auto directory = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(directory >> (8 * i));
  Put(out, entries.size(), 2);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Put(out, entries[i].tag, 2);
    Put(out, entries[i].type, 2);
    Put(out, entries[i].count, 4);
    Put(out, fields[i], 4);
  }
  // A next-directory offset of 0 ends the chain.
  Put(out, 0, 4);
  return out;
}

}  // namespace

std::string ScratchFile(const std::string& name) { return Scratch() + "/" + name; }

const char* Suffix(Scene scene) { return scene == Scene::kGradient ? "/gradient" : ""; }

const ZoBitmap& Picture(Scene scene) {
  if (scene == Scene::kPhoto) {
    static const ZoBitmap photo = PhotoLike(kWidth, kHeight);
    return photo;
  }
  static const ZoBitmap gradient = [] {
    ZoBitmap bitmap;
    bitmap.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, kWidth, kHeight);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int32_t y = 0; y < kHeight; ++y) {
      std::uint8_t* p = bitmap.Pixels + std::int64_t{y} * kWidth * 4;
      for (std::int32_t x = 0; x < kWidth; ++x, p += 4) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 5 bits give 0 to 31, so the noise is -16 to 15, the same for the three channels
        // of a pixel. It can push a ramp past either end, hence the clamp: 0 - 16 would otherwise
        // wrap to 240.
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
  return gradient;
}

// An empty name means that the save failed. The static keeps that result too, so later calls do
// not try again; the other file functions below work the same way.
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

const ZoBitmap& PictureHdr() {
  static const ZoBitmap picture = [] {
    // Converts a copy, since the standard picture is shared by reference with other callers.
    ZoBitmap bitmap = Picture();
    bitmap.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 0, 1, 2, 3);
    return bitmap;
  }();
  return picture;
}

const std::string& PictureExr() {
  static const std::string name = [] {
    const std::string file = Scratch() + "/picture.exr";
    return PictureHdr().SaveEXR(Wide(file).c_str()) ? file : std::string();
  }();
  return name;
}

const std::string& PictureDng() {
  static const std::string name = [] {
    const std::string file = Scratch() + "/picture.dng";
    const std::vector<std::uint8_t> bytes = Dng(Picture());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes a failed write count before the name is handed out.
    return out.flush() ? file : std::string();
  }();
  return name;
}

}  // namespace bench_ops
