// Every member of the bitmap wrapper against the native member it forwards to: both run on
// copies of the same picture, and their results, pictures and files must be the same. A wrong
// default, a swapped argument or a call of the wrong member shows as a difference.
#include <picta/managed/bitmap.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include "support/scratch_folder.h"

namespace {

using picta::Managed::ZoBitmap;
using Native = picta::ZoBitmap;

// PICTA_TEST_DATA has to be a plain string literal, because the path is joined to it by literal
// concatenation at compile time. Prepare copies this file to each side's own path, so the seed
// itself is only read.
constexpr const char* kSeed = PICTA_TEST_DATA "/jpeg/exif_thumbnail.jpg";

// The overloads of Text are chosen by argument type. A bool and a float each have one best match,
// but a bare int converts equally well to bool and to double and does not compile; integers
// therefore go through std::to_string or a stream.
std::string Text(bool value) { return value ? "true" : "false"; }

// Floats arrive here by promotion. Nine significant digits are enough to tell any two different
// floats apart, where the stream's default of six would print some neighbours alike: 0.3f comes
// out as 0.300000012.
std::string Text(double value) {
  std::ostringstream out;
  out << std::setprecision(9) << value;
  return out.str();
}

// The int casts make the channels print as numbers; a byte-sized channel streamed directly would
// come out as a character. The colour (9, 8, 7, 6) becomes "9,8,7,6".
std::string Text(const Native::ZoRGBA& colour) {
  std::ostringstream out;
  out << int(colour.Red) << ',' << int(colour.Green) << ',' << int(colour.Blue) << ','
      << int(colour.Alpha);
  return out.str();
}

// Each channel goes through the floating-point overload, so a high dynamic range colour is
// compared at full float precision and not after rounding to bytes.
std::string Text(const Native::ZoRGBAHDR& colour) {
  return Text(colour.Red) + ',' + Text(colour.Green) + ',' + Text(colour.Blue) + ',' +
         Text(colour.Alpha);
}

// Each value is followed by a space, the last one too. An empty list gives an empty string, and a
// list of another length gives another text.
std::string Text(const std::vector<float>& values) {
  std::string text;
  for (float value : values) text += Text(value) + ' ';
  return text;
}

// Everything of the record a member can change.
std::string Snapshot(const Native& bitmap) {
  // The result is only ever compared with another snapshot, so the layout is free to change. A
  // field left out here is not compared at all: a new member that changes some other field needs
  // that field added.
  std::ostringstream out;
  const Native::ZoPixelFormatDescriptor& layout = bitmap.PixelFormatDescriptor;
  // std::hex stays in force until std::dec, so the mask 0x7C00 prints as 7c00 while the sizes and
  // settings after the masks are decimal again. The labels and separators keep neighbouring
  // numbers from running together.
  out << bitmap.Width << 'x' << bitmap.Height << " format " << layout.Format << '/'
      << layout.BitsPerPixel << std::hex << " masks " << layout.RedMask << ' ' << layout.GreenMask
      << ' ' << layout.BlueMask << ' ' << layout.AlphaMask << std::dec << " alpha "
      << bitmap.UsesAlpha << bitmap.LoadedUsingAlpha << bitmap.TransparentAlpha
      << " premultiplied " << bitmap.UsesPremultipliedAlpha << ' '
      << Text(bitmap.PremultipliedAlphaPower) << " exposure " << Text(bitmap.ExposurePoint) << ' '
      << Text(bitmap.ExposureRange) << " cancelled " << bitmap.Cancelled.load()
      << " development " << bitmap.RawDevelopmentSettings.NoiseReductionPasses << ' '
      << Text(bitmap.RawDevelopmentSettings.GammaEncoding) << " exif "
      << bitmap.EXIFRecord.CameraMake << ' ' << bitmap.EXIFRecord.Orientation << ' '
      << bitmap.EXIFRecord.Width << 'x' << bitmap.EXIFRecord.Height << " pixels ";
  // A bitmap without pixels, as after Destroy, ends at the word "pixels". It thereby differs from
  // a bitmap of the same size that does hold pixels, and the null pointer is not read.
  if (bitmap.Pixels != nullptr) {
    const std::int64_t bytes = bitmap.NumPixelBytes();
    // The bytes are printed without leading zeros, so the space is needed: 01 02 gives "1 2 ",
    // which could otherwise be read as the single byte 12. The index is 64 bits wide to match the
    // byte count.
    for (std::int64_t i = 0; i < bytes; ++i) out << std::hex << int(bitmap.Pixels[i]) << ' ';
  }
  return out.str();
}

// The members stand in the order in which the calls pass them, and the constants below are
// initialised by position, so reordering the members would silently change the area.
struct Area {
  std::int32_t x, y, width, height;
};
// Every coordinate differs from the others, so that a swap shows.
constexpr Area kArea{3, 5, 20, 11};
// The native calls get these four values where the wrapper call leaves the area out, so the pair
// of calls checks the wrapper's default area.
constexpr Area kWhole{-1, -1, -1, -1};

// Chooses what Prepare puts into the bitmap before the call: a copy of the photo, that copy
// converted to the high dynamic range format, or nothing, which leaves the bitmap as its
// constructor made it.
enum class Picture { Photo, HighDynamicRange, Empty };

// One test case. The two functions must make the same call with the same arguments, each in its
// own API, and must build their text in the same form, because the texts are compared character by
// character.
struct Row {
  // Becomes part of the test's name through RowName, which turns everything but letters and digits
  // into underscores. Names must still differ after that, as googletest does not accept
  // duplicates.
  std::string name;
  Picture picture;
  // Each side gets its bitmap, a second bitmap (the destination of Copy) and a file that holds
  // a copy of the Exif JPEG before the call; it returns what the call returned, as text.
  std::function<std::string(ZoBitmap&, ZoBitmap&, const std::u16string&)> managed;
  // Takes the same three things as the managed function, but the two bitmaps are native ones.
  std::function<std::string(Native&, Native&, const std::u16string&)> native;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failure message would show the parameter as raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A row with the area and a row without it, where the native member gets -1 for all four.
void AddAreaRows(std::vector<Row>& rows, const std::string& name, Picture picture,
                 std::function<bool(ZoBitmap&, const Area*)> managed,
                 std::function<bool(Native&, const Area&)> native) {
  // The functions are captured by copy, since the parameters end with this call while the rows run
  // much later. kArea needs no capture because it has static storage.
  rows.push_back({name + " over an area", picture,
                  [managed](ZoBitmap& b, ZoBitmap&, const std::u16string&) {
                    // A non-null pointer tells the managed lambda to pass the four coordinates
                    // itself.
                    return Text(managed(b, &kArea));
                  },
                  [native](Native& b, Native&, const std::u16string&) {
                    return Text(native(b, kArea));
                  }});
  // The second row of the pair passes null, on which the managed lambda makes the shorter call
  // without any coordinates.
  rows.push_back({name + " over the whole bitmap", picture,
                  [managed](ZoBitmap& b, ZoBitmap&, const std::u16string&) {
                    return Text(managed(b, nullptr));
                  },
                  [native](Native& b, Native&, const std::u16string&) {
                    return Text(native(b, kWhole));
                  }});
}

// The points for the equaliser rows. The wrapper gets the vectors, whereas the native calls get
// bare pointers and a literal count of 4, so a change in the number of points here must be made in
// those calls too. Both lists need the same length.
const std::vector<float> kHorizontal{0.0f, 0.3f, 0.7f, 1.0f};
const std::vector<float> kVertical{0.0f, 0.6f, 0.8f, 1.0f};

// Rows for the members that take an area as their last four arguments. Each managed lambda has two
// calls, one with and one without the area, and the other arguments must be equal in both calls
// and in the native lambda.
std::vector<Row> AreaRows() {
  std::vector<Row> rows;
  using P = Picture;
  AddAreaRows(rows, "Flip", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Flip(a->x, a->y, a->width, a->height) : b.Flip(); },
      [](Native& b, const Area& a) { return b.Flip(a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "Mirror", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Mirror(a->x, a->y, a->width, a->height) : b.Mirror(); },
      [](Native& b, const Area& a) { return b.Mirror(a.x, a.y, a.width, a.height); });
  // The two numbers differ from each other on purpose; with equal values an exchange of the first
  // two arguments would give the same picture.
  AddAreaRows(rows, "Blur", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Blur(2, 1, false, a->x, a->y, a->width, a->height) : b.Blur(2, 1, false); },
      [](Native& b, const Area& a) { return b.Blur(2, 1, false, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "Smooth", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Smooth(0.6f, 0.3f, a->x, a->y, a->width, a->height) : b.Smooth(0.6f, 0.3f); },
      [](Native& b, const Area& a) { return b.Smooth(0.6f, 0.3f, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "ReduceNoise", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.ReduceNoise(0.5f, 1, a->x, a->y, a->width, a->height) : b.ReduceNoise(0.5f, 1); },
      [](Native& b, const Area& a) { return b.ReduceNoise(0.5f, 1, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "ReduceNoiseIntelligently", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // The five fractions 1.0, 0.6, 0.5, 0.3 and 0.7 are all different, so any two of them that
        // change places reach the native member as a different call.
        return a ? b.ReduceNoiseIntelligently(1.0f, 0.6f, 0.5f, 0.3f, 0.7f, 1, a->x, a->y, a->width, a->height)
                 : b.ReduceNoiseIntelligently(1.0f, 0.6f, 0.5f, 0.3f, 0.7f, 1);
      },
      [](Native& b, const Area& a) {
        return b.ReduceNoiseIntelligently(1.0f, 0.6f, 0.5f, 0.3f, 0.7f, 1, a.x, a.y, a.width, a.height);
      });
  AddAreaRows(rows, "Invert", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Invert(a->x, a->y, a->width, a->height) : b.Invert(); },
      [](Native& b, const Area& a) { return b.Invert(a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "GreyScale", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.GreyScale(a->x, a->y, a->width, a->height) : b.GreyScale(); },
      [](Native& b, const Area& a) { return b.GreyScale(a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "Sepia", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Sepia(0.7f, a->x, a->y, a->width, a->height) : b.Sepia(0.7f); },
      [](Native& b, const Area& a) { return b.Sepia(0.7f, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "BrightnessContrast", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // The flags are true and then false, and the four numbers all differ, so neither the flags
        // nor the numbers can be exchanged unnoticed in the call.
        return a ? b.BrightnessContrast(0.2f, true, 0.4f, false, 0.1f, 1.0f, a->x, a->y, a->width, a->height)
                 : b.BrightnessContrast(0.2f, true, 0.4f, false, 0.1f, 1.0f);
      },
      [](Native& b, const Area& a) {
        return b.BrightnessContrast(0.2f, true, 0.4f, false, 0.1f, 1.0f, a.x, a.y, a.width, a.height);
      });
  AddAreaRows(rows, "Gamma", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.Gamma(1.8f, 1.0f, a->x, a->y, a->width, a->height) : b.Gamma(1.8f, 1.0f); },
      [](Native& b, const Area& a) { return b.Gamma(1.8f, 1.0f, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "RedGreenBlueBalance", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // Three different factors, one per argument; equal factors would hide a mix-up of the
        // channels.
        return a ? b.RedGreenBlueBalance(1.3f, 0.9f, 0.6f, a->x, a->y, a->width, a->height) : b.RedGreenBlueBalance(1.3f, 0.9f, 0.6f);
      },
      [](Native& b, const Area& a) { return b.RedGreenBlueBalance(1.3f, 0.9f, 0.6f, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "HueSaturation", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.HueSaturation(0.2f, 0.5f, a->x, a->y, a->width, a->height) : b.HueSaturation(0.2f, 0.5f); },
      [](Native& b, const Area& a) { return b.HueSaturation(0.2f, 0.5f, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "TemperatureSaturation", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        return a ? b.TemperatureSaturation(0.3f, -0.2f, a->x, a->y, a->width, a->height) : b.TemperatureSaturation(0.3f, -0.2f);
      },
      [](Native& b, const Area& a) { return b.TemperatureSaturation(0.3f, -0.2f, a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "EqualiseBrightness", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // The managed call names the wrapper's own enumerator and the native call the native one,
        // so the row also depends on the two sets of constants meaning the same attribute.
        return a ? b.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE, a->x, a->y, a->width, a->height)
                 : b.EqualiseBrightness(ZoBitmap::ATTRIBUTE_LUMINANCE);
      },
      [](Native& b, const Area& a) { return b.EqualiseBrightness(Native::ATTRIBUTE_LUMINANCE, a.x, a.y, a.width, a.height); });
  // Measured as brightness, where the quality decides how brightness is computed.
  AddAreaRows(rows, "Stretch", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        return a ? b.Stretch(0.3f, 0.6f, 0.5f, 0.8f, ZoBitmap::ATTRIBUTE_BRIGHTNESS, a->x, a->y, a->width, a->height)
                 : b.Stretch(0.3f, 0.6f, 0.5f, 0.8f, ZoBitmap::ATTRIBUTE_BRIGHTNESS);
      },
      [](Native& b, const Area& a) {
        // Stretch is compared with StretchEqualise given null curves and a count of 0. The second
        // attribute repeats the first, and false and 1.0f fill the places where the
        // StretchEqualise row passes true and 0.5f. These are the values the wrapper's Stretch is
        // expected to supply itself.
        return b.StretchEqualise(0.3f, 0.6f, 0.5f, 0.8f, Native::ATTRIBUTE_BRIGHTNESS, nullptr, nullptr, 0,
                                 Native::ATTRIBUTE_BRIGHTNESS, false, 1.0f, a.x, a.y, a.width, a.height);
      });
  AddAreaRows(rows, "StretchEqualise", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // The two attribute arguments are luminance and red, so they cannot be mistaken for each
        // other, and true and 0.5f differ from the false and 1.0f used for Stretch.
        return a ? b.StretchEqualise(0.2f, 0.5f, 0.1f, 0.8f, ZoBitmap::ATTRIBUTE_LUMINANCE, kHorizontal, kVertical,
                                     ZoBitmap::ATTRIBUTE_RED, true, 0.5f, a->x, a->y, a->width, a->height)
                 : b.StretchEqualise(0.2f, 0.5f, 0.1f, 0.8f, ZoBitmap::ATTRIBUTE_LUMINANCE, kHorizontal, kVertical,
                                     ZoBitmap::ATTRIBUTE_RED, true, 0.5f);
      },
      [](Native& b, const Area& a) {
        // The 4 is the number of points in kHorizontal and kVertical. The wrapper has no such
        // argument and must take the count from its vectors.
        return b.StretchEqualise(0.2f, 0.5f, 0.1f, 0.8f, Native::ATTRIBUTE_LUMINANCE, kHorizontal.data(),
                                 kVertical.data(), 4, Native::ATTRIBUTE_RED, true, 0.5f, a.x, a.y, a.width, a.height);
      });
  AddAreaRows(rows, "FromEqualiser", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // The colour has four different channels, so a wrong channel order in the conversion from
        // the wrapper's colour type to the native one changes the picture.
        const ZoBitmap::ZoRGBA colour(200, 100, 50, 255);
        return a ? b.FromEqualiser(kHorizontal, kVertical, colour, a->x, a->y, a->width, a->height)
                 : b.FromEqualiser(kHorizontal, kVertical, colour);
      },
      [](Native& b, const Area& a) {
        return b.FromEqualiser(kHorizontal.data(), kVertical.data(), 4, Native::ZoRGBA(200, 100, 50, 255), a.x, a.y,
                               a.width, a.height);
      });
  AddAreaRows(rows, "LuminanceToAlpha", P::Photo,
      [](ZoBitmap& b, const Area* a) { return a ? b.LuminanceToAlpha(a->x, a->y, a->width, a->height) : b.LuminanceToAlpha(); },
      [](Native& b, const Area& a) { return b.LuminanceToAlpha(a.x, a.y, a.width, a.height); });
  AddAreaRows(rows, "MaskToAlpha", P::Photo,
      [](ZoBitmap& b, const Area* a) {
        // The colour is read from the picture so that at least one pixel matches it. The point
        // (10, 9) lies inside kArea, which spans x from 3 to 22 and y from 5 to 15, so the row
        // over an area has a match as well.
        const ZoBitmap::ZoRGBA colour = b.Pixel(10, 9);
        return a ? b.MaskToAlpha(colour, a->x, a->y, a->width, a->height) : b.MaskToAlpha(colour);
      },
      [](Native& b, const Area& a) { return b.MaskToAlpha(b.Pixel(10, 9), a.x, a.y, a.width, a.height); });
  return rows;
}

// The histogram's values are the row's result: they must reach the caller's array.
std::vector<Row> HistogramRows() {
  std::vector<Row> rows;
  // The cast gives both list elements the same type; a bare nullptr next to a pointer would keep
  // the list's type from being deduced.
  for (const Area* area : {&kArea, static_cast<const Area*>(nullptr)}) {
    rows.push_back({area ? "Histogram over an area" : "Histogram over the whole bitmap", Picture::Photo,
                    [area](ZoBitmap& b, ZoBitmap&, const std::u16string&) {
                      // The array starts at -1, so a bin that the call leaves unwritten still
                      // reads -1 in the text. A wrapper that filled a temporary copy would return
                      // sixteen times -1.
                      std::vector<float> values(16, -1.0f);
                      const bool result = area ? b.Histogram(values, true, ZoBitmap::ATTRIBUTE_LUMINANCE, area->x,
                                                             area->y, area->width, area->height)
                                               : b.Histogram(values, true, ZoBitmap::ATTRIBUTE_LUMINANCE);
                      return Text(result) + ' ' + Text(values);
                    },
                    [area](Native& b, Native&, const std::u16string&) {
                      std::vector<float> values(16, -1.0f);
                      // The native member has no shorter call here, so a missing area is spelled
                      // out as kWhole.
                      const Area a = area ? *area : kWhole;
                      // The count of 16 must match the size of the vector above; on the managed
                      // side the vector carries it.
                      const bool result =
                          b.Histogram(values.data(), 16, true, Native::ATTRIBUTE_LUMINANCE, a.x, a.y, a.width, a.height);
                      return Text(result) + ' ' + Text(values);
                    }});
  }
  return rows;
}

std::vector<Row> WholeBitmapRows() {
  using P = Picture;
  using F = const std::u16string&;
  // The rows capture this by copy, since it ends with the function. Its five values are matched by
  // the literal 5 in the native FromHistogram call, which gets only a pointer.
  const std::vector<float> bins{0.1f, 0.4f, 0.2f, 0.0f, 0.3f};
  return {
      {"Resize", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Resize(20, 15, true)); },
       [](Native& b, Native&, F) { return Text(b.Resize(20, 15, true)); }},
      {"Crop", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Crop(2, 3, 20, 10)); },
       [](Native& b, Native&, F) { return Text(b.Crop(2, 3, 20, 10)); }},
      {"Copy", P::Photo, [](ZoBitmap& b, ZoBitmap& o, F) { return Text(b.Copy(&o, 1, 2, 3, 4, 6, 5)); },
       [](Native& b, Native& o, F) { return Text(b.Copy(o, 1, 2, 3, 4, 6, 5)); }},
      {"Expand", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Expand(3, 2)); },
       [](Native& b, Native&, F) { return Text(b.Expand(3, 2)); }},
      {"Contract", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Contract(2, 1)); },
       [](Native& b, Native&, F) { return Text(b.Contract(2, 1)); }},
      {"Rotate", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Rotate(kArea.x, kArea.y, kArea.width, kArea.height, 30.0f, true)); },
       [](Native& b, Native&, F) { return Text(b.Rotate(kArea.x, kArea.y, kArea.width, kArea.height, 30.0f, true)); }},
      {"RotateClockwise", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.RotateClockwise()); },
       [](Native& b, Native&, F) { return Text(b.RotateClockwise()); }},
      {"RotateAntiClockwise", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.RotateAntiClockwise()); },
       [](Native& b, Native&, F) { return Text(b.RotateAntiClockwise()); }},
      {"NormalMap", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.NormalMap(2.0f, true)); },
       [](Native& b, Native&, F) { return Text(b.NormalMap(2.0f, true)); }},
      {"MultiplyColourByAlpha", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.MultiplyColourByAlpha(0.5f)); },
       [](Native& b, Native&, F) { return Text(b.MultiplyColourByAlpha(0.5f)); }},
      {"DetermineAlphaUsage", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.DetermineAlphaUsage()); },
       [](Native& b, Native&, F) { return Text(b.DetermineAlphaUsage()); }},
      {"FromHistogram", P::Photo, [bins](ZoBitmap& b, ZoBitmap&, F) { return Text(b.FromHistogram(bins)); },
       [bins](Native& b, Native&, F) { return Text(b.FromHistogram(bins.data(), 5)); }},
      {"Convert with masks", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000)); },
       [](Native& b, Native&, F) { return Text(b.Convert(Native::QUALITY_HIGH, Native::PIXEL_FORMAT_RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000)); }},
      {"Convert with bits per pixel", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Convert(ZoBitmap::QUALITY_HIGH, ZoBitmap::PIXEL_FORMAT_RGBA, 16)); },
       [](Native& b, Native&, F) {
         // The wrapper call stops after the bits per pixel, so the wrapper has to supply
         // kDefaultMask for red, green, blue and alpha.
         return Text(b.Convert(Native::QUALITY_HIGH, Native::PIXEL_FORMAT_RGBA, 16, Native::kDefaultMask,
                               Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask));
       }},
      {"Convert to a format", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Convert(ZoBitmap::QUALITY_MEDIUM, ZoBitmap::PIXEL_FORMAT_DXT5)); },
       [](Native& b, Native&, F) {
         // Five constants and not four: the first stands in the place of the bits per pixel, which
         // this wrapper call leaves out along with the masks.
         return Text(b.Convert(Native::QUALITY_MEDIUM, Native::PIXEL_FORMAT_DXT5, Native::kDefaultMask,
                               Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask));
       }},
      {"Expose with masks", P::HighDynamicRange,
       [](ZoBitmap& b, ZoBitmap&, F) {
         // The masks cover the 16 bits without overlap: five bits each for red, green and blue,
         // and the top bit for alpha. The same layout serves the other rows with masks.
         return Text(b.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, true, ZoBitmap::PIXEL_FORMAT_RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000));
       },
       [](Native& b, Native&, F) {
         return Text(b.Expose(Native::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, true, Native::PIXEL_FORMAT_RGBA, 16, 0x7C00, 0x3E0, 0x1F, 0x8000));
       }},
      {"Expose with bits per pixel", P::HighDynamicRange,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, true, ZoBitmap::PIXEL_FORMAT_RGBA, 24)); },
       [](Native& b, Native&, F) {
         // The depth is given here, so only the four masks are left for the wrapper to fill in.
         return Text(b.Expose(Native::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, true, Native::PIXEL_FORMAT_RGBA, 24, Native::kDefaultMask,
                              Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask));
       }},
      {"Expose to a format", P::HighDynamicRange,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, true, ZoBitmap::PIXEL_FORMAT_RGBA)); },
       [](Native& b, Native&, F) {
         // As with Convert, the first default stands for the depth and the other four for the
         // masks.
         return Text(b.Expose(Native::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, true, Native::PIXEL_FORMAT_RGBA, Native::kDefaultMask,
                              Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask));
       }},
      {"Expose in place", P::HighDynamicRange,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Expose(ZoBitmap::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, false)); },
       [](Native& b, Native&, F) {
         // The shortest wrapper call names no format at all. It is expected to forward
         // PIXEL_FORMAT_UNKNOWN and five defaults, together with the flag false where the other
         // Expose rows pass true.
         return Text(b.Expose(Native::EXPOSURE_NORMALISE, 0.4f, 0, 0, 0, false, Native::PIXEL_FORMAT_UNKNOWN, Native::kDefaultMask,
                              Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask, Native::kDefaultMask));
       }},
      {"DetermineExposure", P::HighDynamicRange,
       [](ZoBitmap& b, ZoBitmap&, F) { b.DetermineExposure(); return std::string(); },
       [](Native& b, Native&, F) { b.DetermineExposure(); return std::string(); }},
  };
}

// Rows for the bitmap's own fields and life cycle. Those that return an empty string have no
// result to compare; what they did shows in the snapshot taken afterwards.
std::vector<Row> RecordRows() {
  using P = Picture;
  using F = const std::u16string&;
  return {
      {"Destroy", P::Photo, [](ZoBitmap& b, ZoBitmap&, F) { b.Destroy(); return std::string(); },
       [](Native& b, Native&, F) { b.Destroy(); return std::string(); }},
      {"Create with masks", P::Empty,
       [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 16, 5, 3, 0x7C00, 0x3E0, 0x1F, 0x8000)); },
       [](Native& b, Native&, F) { return Text(b.Create(Native::PIXEL_FORMAT_RGBA, 16, 5, 3, 0x7C00, 0x3E0, 0x1F, 0x8000, true)); }},
      {"Create", P::Empty, [](ZoBitmap& b, ZoBitmap&, F) { return Text(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 16, 5, 3)); },
       [](Native& b, Native&, F) {
         // The final true is an argument the wrapper's Create does not have, so the wrapper is
         // expected to pass it on its own, with and without masks.
         return Text(b.Create(Native::PIXEL_FORMAT_RGBA, 16, 5, 3, Native::kDefaultMask, Native::kDefaultMask,
                              Native::kDefaultMask, Native::kDefaultMask, true));
       }},
      {"RawDevelopment copied in", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) {
         // The wrapper's settings are changed through calls and handed over by pointer, the native
         // ones through fields and by reference. Snapshot prints exactly these two settings, so a
         // third one set here would also have to be added there.
         ZoBitmap::ZoRawDevelopment settings;
         settings.NoiseReductionPasses(4);
         settings.GammaEncoding(0.3f);
         b.RawDevelopment(&settings);
         return std::string();
       },
       [](Native& b, Native&, F) {
         Native::ZoRawDevelopment settings;
         settings.NoiseReductionPasses = 4;
         settings.GammaEncoding = 0.3f;
         b.RawDevelopment(settings);
         return std::string();
       }},
      {"Pixel", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) {
         // Reading back (4, 7) alone would not reveal coordinates exchanged in both setter and
         // getter. The read of (7, 4) does: with such an exchange it would return the photo's
         // pixel at (4, 7).
         b.Pixel(4, 7, ZoBitmap::ZoRGBA(9, 8, 7, 6));
         return Text(b.Pixel(4, 7).Native()) + ' ' + Text(b.Pixel(7, 4).Native());
       },
       [](Native& b, Native&, F) {
         b.Pixel(4, 7, Native::ZoRGBA(9, 8, 7, 6));
         return Text(b.Pixel(4, 7)) + ' ' + Text(b.Pixel(7, 4));
       }},
      {"PixelHDR", P::HighDynamicRange,
       [](ZoBitmap& b, ZoBitmap&, F) {
         b.PixelHDR(4, 7, ZoBitmap::ZoRGBAHDR(2.0f, 0.5f, 0.25f, 1.0f));
         const ZoBitmap::ZoRGBAHDR a = b.PixelHDR(4, 7), c = b.PixelHDR(7, 4);
         // The wrapper's colour is rebuilt channel by channel as a native one, which tests the
         // four accessors and lets both sides use the same Text overload.
         return Text(Native::ZoRGBAHDR(a.Red(), a.Green(), a.Blue(), a.Alpha())) + ' ' +
                Text(Native::ZoRGBAHDR(c.Red(), c.Green(), c.Blue(), c.Alpha()));
       },
       [](Native& b, Native&, F) {
         // The expected effect of the wrapper's PixelHDR setter is a write through the native
         // byte-colour setter, with each channel passed through ToUInt8 first. A setter that
         // stored 2.0f directly would have to come to the same pixel to pass.
         b.Pixel(4, 7, Native::ZoRGBA(Native::ZoRGBA::ToUInt8(2.0f), Native::ZoRGBA::ToUInt8(0.5f),
                                      Native::ZoRGBA::ToUInt8(0.25f), Native::ZoRGBA::ToUInt8(1.0f)));
         return Text(b.PixelHDR(4, 7)) + ' ' + Text(b.PixelHDR(7, 4));
       }},
      {"properties", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) {
         std::ostringstream out;
         // All properties go into one string, so both sides must print them in the same order with
         // the same separators. The last item compares pointers: Pixels must return the address
         // held by the native bitmap, not that of a copy.
         out << b.BitsPerPixel() << ' ' << b.BytesPerPixel() << ' ' << b.Width() << ' ' << b.Height() << ' '
             << b.UsesAlpha() << b.LoadedUsingAlpha() << b.TransparentAlpha() << b.UsesPremultipliedAlpha() << ' '
             << b.IsCompressed() << b.IsPalettised() << b.IsHighDynamicRange() << b.IsValid() << ' '
             << Text(b.ExposurePoint()) << ' ' << Text(b.ExposureRange()) << ' ' << b.NumPixelBytes() << ' '
             << b.PixelFormat() << ' ' << (b.Pixels() == b.Parent()->Pixels);
         return out.str();
       },
       [](Native& b, Native&, F) {
         std::ostringstream out;
         // Properties without a native field are derived here: the bytes per pixel are the bits
         // divided by 8, so 32 gives 4, and the palettised and high dynamic range flags are
         // comparisons with the format. The closing true answers the wrapper's pointer comparison.
         out << b.PixelFormatDescriptor.BitsPerPixel << ' ' << b.PixelFormatDescriptor.BitsPerPixel / 8 << ' '
             << b.Width << ' ' << b.Height << ' ' << b.UsesAlpha << b.LoadedUsingAlpha << b.TransparentAlpha
             << b.UsesPremultipliedAlpha << ' ' << b.IsCompressed()
             << (b.PixelFormatDescriptor.Format == Native::PIXEL_FORMAT_RGBA_PALETTISED)
             << (b.PixelFormatDescriptor.Format == Native::PIXEL_FORMAT_RGBA_HDR) << b.IsValid() << ' '
             << Text(b.ExposurePoint) << ' ' << Text(b.ExposureRange) << ' ' << b.NumPixelBytes(-1, -1, -1) << ' '
             << b.PixelFormatDescriptor.Format << ' ' << true;
         return out.str();
       }},
      {"property setters", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) {
         // Sets the power to something other than 1 beforehand. The wrapper's
         // UsesPremultipliedAlpha setter is expected to put it back to 1.0, and if it were 1.0
         // already, a setter that left it alone would pass.
         b.Parent()->PremultipliedAlphaPower = 3.0f;
         b.UsesPremultipliedAlpha(true);
         b.ExposurePoint(0.25f);
         b.ExposureRange(2.5f);
         return std::string();
       },
       [](Native& b, Native&, F) {
         b.UsesPremultipliedAlpha = true;
         b.PremultipliedAlphaPower = 1.0f;
         b.ExposurePoint = 0.25f;
         b.ExposureRange = 2.5f;
         return std::string();
       }},
      {"Cancel and ResetCancelled", P::Photo,
       [](ZoBitmap& b, ZoBitmap&, F) {
         // Each call returns the flag's previous value, and the declarators are evaluated from
         // left to right. Starting from a clear flag the results are false, true and true, and the
         // last Cancel returns false again because of the reset. The flag ends set, which the
         // snapshot shows.
         const bool first = b.Cancel(), second = b.Cancel(), reset = b.ResetCancelled();
         return Text(first) + Text(second) + Text(reset) + Text(b.Cancel());
       },
       [](Native& b, Native&, F) {
         // An exchange sets the flag and yields its old value in one step, which is what Cancel
         // and ResetCancelled are expected to return.
         const bool first = b.Cancelled.exchange(true), second = b.Cancelled.exchange(true),
                    reset = b.Cancelled.exchange(false);
         return Text(first) + Text(second) + Text(reset) + Text(b.Cancelled.exchange(true));
       }},
  };
}

// The file holds the Exif JPEG before each side runs, so that a save shows its quality and
// whether it carried the old file's Exif block over.
std::vector<Row> FileRows() {
  using P = Picture;
  using F = const std::u16string&;
  // The second argument of the native Load chooses between the picture and the thumbnail, which
  // the wrapper splits into two members. For Save the wrapper's defaults are expected to be
  // quality 1.0, an unknown file format and the Exif block kept; 0.5 and false in the later rows
  // differ from these.
  return {
      {"Load", P::Empty, [](ZoBitmap& b, ZoBitmap&, F f) { return Text(b.Load(f)); },
       [](Native& b, Native&, F f) { return Text(b.Load(f.c_str(), false)); }},
      {"LoadThumbnail", P::Empty, [](ZoBitmap& b, ZoBitmap&, F f) { return Text(b.LoadThumbnail(f)); },
       [](Native& b, Native&, F f) { return Text(b.Load(f.c_str(), true)); }},
      {"Save", P::Photo, [](ZoBitmap& b, ZoBitmap&, F f) { return Text(b.Save(f)); },
       [](Native& b, Native&, F f) { return Text(b.Save(f.c_str(), 1.0f, Native::FILE_FORMAT_UNKNOWN, true)); }},
      {"Save with a quality", P::Photo, [](ZoBitmap& b, ZoBitmap&, F f) { return Text(b.Save(f, 0.5f)); },
       [](Native& b, Native&, F f) { return Text(b.Save(f.c_str(), 0.5f, Native::FILE_FORMAT_UNKNOWN, true)); }},
      {"Save without Exif", P::Photo, [](ZoBitmap& b, ZoBitmap&, F f) { return Text(b.Save(f, 0.5f, false)); },
       [](Native& b, Native&, F f) { return Text(b.Save(f.c_str(), 0.5f, Native::FILE_FORMAT_UNKNOWN, false)); }},
      {"SaveOrientation", P::Photo, [](ZoBitmap& b, ZoBitmap&, F f) { return Text(b.SaveOrientation(f, 90)); },
       [](Native& b, Native&, F f) { return Text(b.SaveOrientation(f.c_str(), 90)); }},
  };
}

// The tests create no files under these names, so the queries have only the name to go by. One
// extension is in capitals to include the handling of case.
const std::vector<std::u16string> kNames = {u"a.jpg", u"b.EXR", u"c.tif", u"d.gif", u"e.nef", u"f.dds", u"g.xyz"};

std::vector<Row> StaticRows() {
  using P = Picture;
  using F = const std::u16string&;
  return {
      {"file queries", P::Empty,
       [](ZoBitmap&, ZoBitmap&, F) {
         // These rows ignore the bitmaps and the file, since the members are static. All answers
         // are gathered into one string, with a space after each name.
         std::string text;
         for (const std::u16string& name : kNames) {
           text += std::to_string(ZoBitmap::FileFormat(name)) + Text(ZoBitmap::CanOpen(name)) +
                   Text(ZoBitmap::CanSave(name)) + Text(ZoBitmap::IsFileHighDynamicRange(name)) + ' ';
         }
         // Each side loops up to its own count, so a wrong count gives a text of another length
         // even if the entries themselves agree.
         for (std::int32_t i = 0; i < ZoBitmap::NumSupportedFormats(); ++i) {
           text += basalt::NarrowCopyOf(ZoBitmap::SupportedFormat(i, false)) + '/' +
                   basalt::NarrowCopyOf(ZoBitmap::SupportedFormat(i, true)) + ' ';
         }
         return text;
       },
       [](Native&, Native&, F) {
         std::string text;
         for (const std::u16string& name : kNames) {
           // The native FileFormat takes a second argument, for which the wrapper must pass 0
           // itself.
           text += std::to_string(Native::FileFormat(name.c_str(), 0)) + Text(Native::CanOpen(name.c_str())) +
                   Text(Native::CanSave(name.c_str())) + Text(Native::IsHighDynamicRange(name.c_str())) + ' ';
         }
         for (std::int32_t i = 0; i < Native::NumSupportedFormats(); ++i) {
           text += basalt::NarrowCopyOf(Native::SupportedFormat(i, false)) + '/' +
                   basalt::NarrowCopyOf(Native::SupportedFormat(i, true)) + ' ';
         }
         return text;
       }},
      // The limits before each side: 7 for the process, 5 for this thread.
      {"MaxThreads of this thread", P::Empty,
       [](ZoBitmap&, ZoBitmap&, F) { ZoBitmap::MaxThreads(3, true); return std::string(); },
       [](Native&, Native&, F) { Native::MaxThreads(3, true); return std::string(); }},
      {"MaxThreads of the process", P::Empty,
       [](ZoBitmap&, ZoBitmap&, F) { ZoBitmap::MaxThreads(2, false); return std::string(); },
       [](Native&, Native&, F) { Native::MaxThreads(2, false); return std::string(); }},
      {"MaxThreads read", P::Empty,
       [](ZoBitmap&, ZoBitmap&, F) { return std::to_string(ZoBitmap::MaxThreads(true)) + ' ' + std::to_string(ZoBitmap::MaxThreads(false)); },
       [](Native&, Native&, F) { return std::to_string(Native::MaxThreads(true)) + ' ' + std::to_string(Native::MaxThreads(false)); }},
  };
}

// All that is compared after one side has run. For a correct wrapper the two outcomes are equal in
// every field.
struct Outcome {
  std::string result;
  std::string bitmap;
  std::string other;
  std::string file;
  // The process limit comes first and the limit of this thread second. The rows that set a limit
  // return no text, so this field is where their effect shows.
  std::string limits;
};

class ForwardingTest : public ::testing::TestWithParam<Row> {
 protected:
  // A failed assertion here makes googletest skip the test body, so no row runs on a missing or
  // wrongly laid out picture.
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    // The picture varies along both axes and in alpha, so that mirrored or moved areas show.
    ASSERT_TRUE(photo_.Load(PICTA_TEST_DATA u"/source.png", false));
    // At 48 by 36 pixels the picture leaves room around kArea, which ends before x 23 and y 16, so
    // a call that wrongly covers the whole bitmap differs. It is also small enough for Snapshot to
    // print every byte.
    ASSERT_TRUE(photo_.Resize(48, 36, true));
    ASSERT_TRUE(photo_.IsPixelFormat(Native::PIXEL_FORMAT_RGBA, 32));
  }
  // The thread limits are static and outlive the test. Without this the values from Prepare or
  // from a row would still hold while the next test's SetUp loads and resizes its picture.
  void TearDown() override {
    Native::MaxThreads(16, false);
    Native::MaxThreads(16, true);
  }

  // Runs once for each side, right before its call, so that both start from equal state. It
  // returns void because the ASSERT macros need that.
  void Prepare(Native& bitmap, Native& other, const std::string& file) {
    // Set again for the second side because the first side's row may have changed them. The two
    // values differ, so a limit read from or written to the wrong scope shows.
    Native::MaxThreads(7, false);
    Native::MaxThreads(5, true);
    // Both files start with the same bytes, so rows that do not touch the file compare equal. The
    // copy throws if it fails.
    std::filesystem::copy_file(kSeed, file, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(other.Create(Native::PIXEL_FORMAT_RGBA, 32, 10, 8));
    // Comes after the limits, the file and the second bitmap, which rows with an empty bitmap need
    // as well.
    if (GetParam().picture == Picture::Empty) return;
    // The rows never get photo_ itself, so it is still unchanged when the second side is prepared.
    bitmap = photo_;
    if (GetParam().picture == Picture::HighDynamicRange) {
      ASSERT_TRUE(bitmap.Convert(Native::QUALITY_HIGH, Native::PIXEL_FORMAT_RGBA_HDR));
    }
  }

  // Must be called after the row has run and before the next Prepare, which resets the limits that
  // are read here.
  Outcome Finish(std::string result, const Native& bitmap, const Native& other, const std::string& file) {
    return {std::move(result), Snapshot(bitmap), Snapshot(other), picta::test::ReadWhole(file),
            std::to_string(Native::MaxThreads(false)) + ' ' + std::to_string(Native::MaxThreads(true))};
  }

  picta::test::ScratchFolder folder_;
  Native photo_;
};

TEST_P(ForwardingTest, WrapperAndNativeMemberAgree) {
  const Row& row = GetParam();
  // Each side has its own file, so neither reads or overwrites what the other saved. Both end in
  // .jpg, so a format chosen by extension is the same.
  const std::string managedFile = folder_.Path("managed.jpg");
  const std::string nativeFile = folder_.Path("native.jpg");

  ZoBitmap managed;
  ZoBitmap managedOther;
  // Parent gives the native bitmap inside the wrapper, so the same Prepare and Finish serve both
  // sides and only the call between them differs.
  Prepare(*managed.Parent(), *managedOther.Parent(), managedFile);
  std::string managedResult = row.managed(managed, managedOther, basalt::WideCopy(managedFile));
  // Taken before the native side is prepared, because the thread limits are shared by both sides.
  const Outcome fromWrapper = Finish(std::move(managedResult), *managed.Parent(), *managedOther.Parent(), managedFile);

  Native native;
  Native nativeOther;
  Prepare(native, nativeOther, nativeFile);
  std::string nativeResult = row.native(native, nativeOther, basalt::WideCopy(nativeFile));
  const Outcome fromNative = Finish(std::move(nativeResult), native, nativeOther, nativeFile);

  EXPECT_EQ(fromWrapper.result, fromNative.result);
  // Compared with EXPECT_TRUE because a photo of 48 by 36 pixels at 4 bytes has 6912 bytes, which
  // EXPECT_EQ would print in full for both sides. The first 300 characters hold the leading
  // fields, where most kinds of difference other than in the pixels appear.
  EXPECT_TRUE(fromWrapper.bitmap == fromNative.bitmap) << "the bitmaps differ:\n"
                                                       << fromWrapper.bitmap.substr(0, 300) << "\n"
                                                       << fromNative.bitmap.substr(0, 300);
  EXPECT_TRUE(fromWrapper.other == fromNative.other) << "the second bitmaps differ";
  // Only the sizes are reported, as the contents are binary.
  EXPECT_TRUE(fromWrapper.file == fromNative.file)
      << "the files differ: " << fromWrapper.file.size() << " and " << fromNative.file.size() << " bytes";
  EXPECT_EQ(fromWrapper.limits, fromNative.limits) << "thread limits (process, this thread)";
}

// Joins the groups into one list of parameters. A new group of rows has to be added to the loop,
// or its rows do not run.
std::vector<Row> AllRows() {
  std::vector<Row> rows;
  for (auto part : {AreaRows(), HistogramRows(), WholeBitmapRows(), RecordRows(), FileRows(), StaticRows()}) {
    rows.insert(rows.end(), part.begin(), part.end());
  }
  return rows;
}

// Googletest accepts only letters, digits and underscores in a parameter name: "Flip over an area"
// becomes "Flip_over_an_area". The cast is needed because isalnum is undefined for negative char
// values.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Makes one test per row, so a failure names the member concerned and a single member can be run
// with a filter.
INSTANTIATE_TEST_SUITE_P(EveryMember, ForwardingTest, ::testing::ValuesIn(AllRows()), RowName);

}  // namespace
