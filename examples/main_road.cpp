// The main road through picta: load an image, run a few operations, save the results.
//
//   picta_example [input] [output-folder]
//
// Without arguments it loads the sample pictures next to this file (TGA, PNG and JPEG), runs
// the operations on the TGA one and writes into out/example.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <picta/core/conversion.h>
#include <picta/image/bitmap.h>

namespace {

using picta::ZoBitmap;

std::u16string Wide(const std::string& text) { return basalt::WideCopy(text); }

// The descriptor's Format is used directly as the index, so the names must stay in the order of
// the format values and Format must lie between 0 and 8.
const char* FormatName(const ZoBitmap& b) {
  static const char* names[] = {"RGBA", "RGBA HDR", "palettised", "DXT1", "DXT2",
                                "DXT3", "DXT4",     "DXT5",       "unknown"};
  return names[b.PixelFormatDescriptor.Format];
}

// Runs one step, timed, and reports the bitmap it leaves.
bool Step(const char* what, ZoBitmap& bitmap, const std::function<bool()>& work) {
  // The steady clock never runs backwards, so a change of the system time during the work cannot
  // distort the figure.
  const auto start = std::chrono::steady_clock::now();
  const bool ok = work();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  // The bitmap is read only after the work has run, so the line shows the size and format that the
  // step produced, or whatever a failed step left behind.
  std::printf("%-28s %-4s %5d x %-5d %-10s %2d bits %8.2f ms\n", what, ok ? "ok" : "FAIL",
              bitmap.Width, bitmap.Height, FormatName(bitmap),
              bitmap.PixelFormatDescriptor.BitsPerPixel, took.count());
  return ok;
}

// Writes one bitmap under five extensions and returns true only if all five saves succeed.
bool SaveBoth(const ZoBitmap& bitmap, const std::filesystem::path& folder, const std::string& stem) {
  bool ok = true;
  for (const char* extension : {".tga", ".bmp", ".png", ".tif", ".exr"}) {
    const std::string path = (folder / (stem + extension)).string();
    // The format is passed as unknown, so only the extension in the name distinguishes the five
    // calls.
    const bool saved =
        bitmap.Save(Wide(path).c_str(), 1.0f, ZoBitmap::FILE_FORMAT_UNKNOWN, false);
    std::printf("  saved %-40s %s\n", path.c_str(), saved ? "ok" : "FAIL");
    // The save has already run when the results are combined, so one failed format does not keep
    // the later ones from being tried.
    ok = ok && saved;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string samples = PICTA_EXAMPLE_SAMPLES;
  const std::string input = argc > 1 ? argv[1] : samples + "/sample.tga";
  const std::filesystem::path folder = argc > 2 ? argv[2] : "out/example";
  std::error_code error;
  // With the error_code overload a failure is reported in error instead of being thrown, and a
  // folder that already exists is not a failure.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(),
                 error.message().c_str());
    return 1;
  }

  ZoBitmap picture;
  // Every later operation starts from this picture, so a failed load ends the program here,
  // whereas later failures only lower the exit code.
  if (!Step("load", picture, [&] { return picture.Load(Wide(input).c_str(), false); })) {
    std::fprintf(stderr, "cannot load %s\n", input.c_str());
    return 1;
  }

  bool ok = true;
  if (argc <= 1) {
    for (const char* other : {"sample.png", "sample.jpg"}) {
      ZoBitmap loaded;
      const std::string path = samples + "/" + other;
      // The &= operator does not short-circuit, so the step runs even after an earlier one has
      // failed. The same holds for the steps below.
      ok &= Step(other, loaded, [&] { return loaded.Load(Wide(path).c_str(), false); });
    }
  }

  ZoBitmap bigger(picture);
  // The target size comes from picture, which stays unchanged: a 100 x 50 input gives 300 x 150.
  ok &= Step("resize to 3x, filtered", bigger,
             [&] { return bigger.Resize(picture.Width * 3, picture.Height * 3, true); });
  ok &= SaveBoth(bigger, folder, "resized");

  ZoBitmap turned(picture);
  ok &= Step("rotate by 30 degrees", turned, [&] {
    // The angle is passed in radians: 30 degrees become about 0.5236.
    return turned.Rotate(0, 0, turned.Width, turned.Height, 30.0f * 3.14159265f / 180.0f, true);
  });
  ok &= SaveBoth(turned, folder, "rotated");

  ZoBitmap flipped(picture);
  // Mirror is skipped when Flip fails, and the step then counts as failed.
  ok &= Step("flip and mirror", flipped, [&] { return flipped.Flip() && flipped.Mirror(); });
  ok &= SaveBoth(flipped, folder, "flipped");

  ZoBitmap quarter(picture);
  ok &= Step("quarter turn clockwise", quarter, [&] { return quarter.RotateClockwise(); });
  ok &= SaveBoth(quarter, folder, "quarter_turn");

  ZoBitmap reduced(picture);
  ok &= Step("convert to 16 bits", reduced, [&] {
    return reduced.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 16);
  });
  ok &= SaveBoth(reduced, folder, "sixteen_bits");

  // The exit code is 0 only when every step and every save has succeeded.
  return ok ? 0 : 1;
}
