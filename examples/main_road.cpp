// The main road through picta: load an image, run a few operations, save the results.
//
//   picta_example [input] [output-folder]
//
// Without arguments it loads the sample pictures next to this file (TGA, PNG and JPEG), runs
// the operations on the TGA one and writes into out/example. It uses only the installed
// headers: file names go to the library as UTF-16, turned from UTF-8 by basalt::WideCopy.
#include <bit>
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

// The name of the file, without its folder.
std::string Name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The layout in plain words: the channels a pixel holds and their bits, "RGB 8-8-8" for 24-bit
// pixels without alpha, "RGBA 5-5-5-1" for 16-bit ones with a one-bit alpha.
std::string Layout(const ZoBitmap& b) {
  const ZoBitmap::ZoPixelFormatDescriptor& d = b.PixelFormatDescriptor;
  const std::string bits = " (" + std::to_string(d.BitsPerPixel) + " bits)";
  switch (d.Format) {
    case ZoBitmap::PIXEL_FORMAT_RGBA: {
      const int red = std::popcount(d.RedMask), green = std::popcount(d.GreenMask),
                blue = std::popcount(d.BlueMask), alpha = std::popcount(d.AlphaMask);
      std::string text = alpha > 0 ? "RGBA " : "RGB ";
      text += std::to_string(red) + "-" + std::to_string(green) + "-" + std::to_string(blue);
      if (alpha > 0) text += "-" + std::to_string(alpha);
      return text + bits;
    }
    case ZoBitmap::PIXEL_FORMAT_RGBA_HDR:
      return (d.BitsPerPixel == 64 ? "RGBA half floats" : "RGBA floats") + bits;
    case ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED:
      return "palette of 256 colours" + bits;
    case ZoBitmap::PIXEL_FORMAT_DXT1:
    case ZoBitmap::PIXEL_FORMAT_DXT2:
    case ZoBitmap::PIXEL_FORMAT_DXT3:
    case ZoBitmap::PIXEL_FORMAT_DXT4:
    case ZoBitmap::PIXEL_FORMAT_DXT5:
      return "DXT" + std::to_string(d.Format - ZoBitmap::PIXEL_FORMAT_DXT1 + 1) + " blocks" + bits;
    default:
      return "no pixels";
  }
}

// Runs one step, timed, and reports the bitmap it leaves.
bool Step(const std::string& what, ZoBitmap& bitmap, const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = work();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%-36s %-4s %5d x %-5d %-24s %8.2f ms\n", what.c_str(), ok ? "ok" : "FAIL",
              bitmap.Width, bitmap.Height, Layout(bitmap).c_str(), took.count());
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
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(),
                 error.message().c_str());
    return 1;
  }

  ZoBitmap picture;
  if (!Step("load " + Name(input), picture,
            [&] { return picture.Load(Wide(input).c_str(), false); })) {
    std::fprintf(stderr, "cannot load %s\n", input.c_str());
    return 1;
  }

  bool ok = true;
  if (argc <= 1) {
    for (const char* other : {"sample.png", "sample.jpg"}) {
      ZoBitmap loaded;
      const std::string path = samples + "/" + other;
      ok &= Step("load " + Name(path), loaded,
                 [&] { return loaded.Load(Wide(path).c_str(), false); });
    }
  }

  ZoBitmap bigger(picture);
  ok &= Step("resize to 3x, filtered", bigger,
             [&] { return bigger.Resize(picture.Width * 3, picture.Height * 3, true); });
  ok &= SaveBoth(bigger, folder, "resized");

  ZoBitmap turned(picture);
  ok &= Step("rotate by 30 degrees", turned, [&] {
    return turned.Rotate(0, 0, turned.Width, turned.Height, 30.0f * 3.14159265f / 180.0f, true);
  });
  ok &= SaveBoth(turned, folder, "rotated");

  ZoBitmap flipped(picture);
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

  return ok ? 0 : 1;
}
