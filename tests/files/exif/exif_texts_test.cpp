/*
 * A table of cases checks the text formatters of ZoEXIFProperties byte for byte, and a separate
 * test checks which setters trim their input. Each row names a function that changes a fresh
 * record, a function that formats it, and the text expected. Fields that a row leaves alone keep
 * the defaults of a new record, and some rows test just those defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <picta/image/exif_properties.h>

namespace picta {
namespace {

struct TextCase {
  const char* what;
  // Runs once on a new record before format is called; a row with an empty body tests the
  // defaults.
  std::function<void(ZoEXIFProperties&)> set;
  std::function<basalt::ZoString(const ZoEXIFProperties&)> format;
  // Compared as bytes, so the degree sign is written as its two UTF-8 bytes, and doubled or
  // trailing spaces count.
  std::string expected;
};

const auto kFlash = [](const ZoEXIFProperties& e) { return e.FlashUsedText(); };
const auto kFocal = [](const ZoEXIFProperties& e) { return e.FocalLengthText(true); };
const auto kExposure = [](const ZoEXIFProperties& e) { return e.ExposureTimeText(); };
const auto kLatitude = [](const ZoEXIFProperties& e) { return e.LatitudeText(); };
// Only the low byte of the reference decides: 0x100 + 'W' is 0x157, its low byte 0x57 is 'W', and
// the text says West. The default reference gives East.
const auto kLongitude = [](const ZoEXIFProperties& e) { return e.LongitudeText(); };
// An altitude of zero or less reads as below sea level even when BelowSeaLevel is not set, and a
// positive one does so when the flag is 1.
const auto kAltitude = [](const ZoEXIFProperties& e) { return e.AltitudeText(); };

// The value is captured by copy, since the returned function lives on in the static table after
// this call has ended.
std::function<void(ZoEXIFProperties&)> Flash(std::int32_t v) {
  return [v](ZoEXIFProperties& e) { e.FlashUsed = v; };
}
std::function<void(ZoEXIFProperties&)> Focal(float mm, std::int32_t equivalent) {
  return [=](ZoEXIFProperties& e) { e.FocalLength = mm, e.FocalLength35mmEquiv = equivalent; };
}
std::function<void(ZoEXIFProperties&)> Time(float t) {
  return [t](ZoEXIFProperties& e) { e.ExposureTime = t; };
}

// The flash rows vary single bits: 24 and 25 differ only in bit 0, which turns No into Yes, and 95
// is 79 plus 16, which adds "auto" to the same text. The focal rows mark the limits of the 35 mm
// part: 75 and 9999 are shown, while -1, 0 and 10000 leave it out.
const std::vector<TextCase>& Cases() {
  // Exposure times of one second or more are printed in seconds, and shorter ones as 1 over the
  // rounded reciprocal: 0.3 gives 3.33 and so 1/3, 0.6 gives 1.67 and so 1/2. NaN takes the
  // seconds form, zero gives no text, and a negative time keeps its sign in the denominator. For
  // 1e-12 the denominator is far beyond 32 bits, and its last digits show the precision of a
  // float.
  static const std::vector<TextCase> cases = {
      {"flash -1", Flash(-1), kFlash, "No"},
      {"flash 0", Flash(0), kFlash, "No"},
      {"flash 16", Flash(16), kFlash, "No"},
      {"flash 24", Flash(24), kFlash, "No (auto)"},
      {"flash 1", Flash(1), kFlash, "Yes"},
      {"flash 3", Flash(3), kFlash, "Yes"},
      {"flash 7", Flash(7), kFlash, "Yes (Strobe light detected) "},
      {"flash 15", Flash(15), kFlash, "Yes (manual, return light  detected)"},
      {"flash 25", Flash(25), kFlash, "Yes (auto)"},
      {"flash 79", Flash(79), kFlash, "Yes (red eye reduction mode, return light detected)"},
      {"flash 95", Flash(95), kFlash, "Yes (auto, red eye reduction mode, return light detected)"},
      {"focal 50/75", Focal(50, 75), kFocal, "50.0 mm (75 in 35 mm)"},
      {"focal 50/-1", Focal(50, -1), kFocal, "50.0 mm"},
      {"focal 50/0", Focal(50, 0), kFocal, "50.0 mm"},
      {"focal 50/10000", Focal(50, 10000), kFocal, "50.0 mm"},
      {"focal 50/9999", Focal(50, 9999), kFocal, "50.0 mm (9999 in 35 mm)"},
      {"focal 0/-1", Focal(0, -1), kFocal, "0.0 mm"},
      {"time 0", Time(0), kExposure, ""},
      {"time 1", Time(1), kExposure, "1.00 s"},
      {"time 2", Time(2), kExposure, "2.00 s"},
      {"time NaN", Time(std::numeric_limits<float>::quiet_NaN()), kExposure, "nan s"},
      {"time 0.5", Time(0.5f), kExposure, "1/2"},
      {"time 0.004", Time(0.004f), kExposure, "1/250"},
      {"time 0.3", Time(0.3f), kExposure, "1/3"},
      {"time 0.6", Time(0.6f), kExposure, "1/2"},
      {"time 1/60", Time(1.0f / 60), kExposure, "1/60"},
      {"time -0.5", Time(-0.5f), kExposure, "1/-2"},
      {"time 1e-12", Time(1e-12f), kExposure, "1/999999995904"},
      {"program 1", [](ZoEXIFProperties& e) { e.ExposureProgram = 1; },
       [](const ZoEXIFProperties& e) { return e.ExposureProgramText(); }, "Manual"},
      {"program 5", [](ZoEXIFProperties& e) { e.ExposureProgram = 5; },
       [](const ZoEXIFProperties& e) { return e.ExposureProgramText(); },
       "Creative program (based towards depth of field)"},
      {"program 9", [](ZoEXIFProperties& e) { e.ExposureProgram = 9; },
       [](const ZoEXIFProperties& e) { return e.ExposureProgramText(); }, ""},
      {"mode -1", [](ZoEXIFProperties& e) { e.ExposureMode = -1; },
       [](const ZoEXIFProperties& e) { return e.ExposureModeText(); }, ""},
      {"mode 2", [](ZoEXIFProperties& e) { e.ExposureMode = 2; },
       [](const ZoEXIFProperties& e) { return e.ExposureModeText(); }, "Auto bracketing"},
      {"light 10", [](ZoEXIFProperties& e) { e.LightSource = 10; },
       [](const ZoEXIFProperties& e) { return e.LightSourceText(); }, ""},
      {"light 11", [](ZoEXIFProperties& e) { e.LightSource = 11; },
       [](const ZoEXIFProperties& e) { return e.LightSourceText(); }, "Shade"},
      {"metering 0", [](ZoEXIFProperties& e) { e.MeteringMode = 0; },
       [](const ZoEXIFProperties& e) { return e.MeteringModeText(); }, ""},
      {"metering 2", [](ZoEXIFProperties& e) { e.MeteringMode = 2; },
       [](const ZoEXIFProperties& e) { return e.MeteringModeText(); }, "Centre weight"},
      {"metering 255", [](ZoEXIFProperties& e) { e.MeteringMode = 255; },
       [](const ZoEXIFProperties& e) { return e.MeteringModeText(); }, "Other"},
      {"latitude defaults", [](ZoEXIFProperties&) {}, kLatitude, "0\xC2\xB0 0' 0.0\" South"},
      {"longitude defaults", [](ZoEXIFProperties&) {}, kLongitude, "0\xC2\xB0 0' 0.0\" East"},
      {"latitude north",
       [](ZoEXIFProperties& e) {
         // The fraction of a minute is not carried into the seconds: 30.4 prints as 30, although
         // 0.4 minutes would be 24 seconds. Seconds keep one decimal, so 12.34 prints as 12.3. The
         // reference N gives North; the default and even W give South.
         e.Latitude[0] = 51, e.Latitude[1] = 30.4f, e.Latitude[2] = 12.34f, e.LatitudeRef = 'N';
       },
       kLatitude, "51\xC2\xB0 30' 12.3\" North"},
      {"latitude reference W reads South", [](ZoEXIFProperties& e) { e.LatitudeRef = 'W'; },
       kLatitude, "0\xC2\xB0 0' 0.0\" South"},
      {"longitude west by its low byte",
       [](ZoEXIFProperties& e) { e.Longitude[0] = 7, e.LongitudeRef = 0x100 + 'W'; }, kLongitude,
       "7\xC2\xB0 0' 0.0\" West"},
      {"altitude 0", [](ZoEXIFProperties&) {}, kAltitude, "Below sea level"},
      {"altitude 12.34", [](ZoEXIFProperties& e) { e.Altitude = 12.34f; }, kAltitude, "12.3 m"},
      {"altitude below", [](ZoEXIFProperties& e) { e.Altitude = 12.34f, e.BelowSeaLevel = 1; },
       kAltitude, "Below sea level"},
      {"altitude negative", [](ZoEXIFProperties& e) { e.Altitude = -3; }, kAltitude,
       "Below sea level"},
  };
  return cases;
}

TEST(EXIFTexts, FormattersGiveTheirExactBytes) {
  for (const TextCase& c : Cases()) {
    // A new record for each case, so that no row sees fields set by an earlier one.
    ZoEXIFProperties record;
    c.set(record);
    EXPECT_EQ(std::string(c.format(record)), c.expected) << c.what;
  }
}

// Make and model keep their outer spaces, whereas title, author and comments go through the
// trimming setters. A null pointer is accepted and leaves the text empty.
TEST(EXIFSetters, TrimWideTextsButNotCameraNames) {
  ZoEXIFProperties record;
  record.SetCameraMake("  Maker ");
  record.SetCameraModel(nullptr);
  // Narrow text is taken as UTF-8: the bytes C3 A9 become the single unit U+00E9. The space inside
  // the title stays, as only the ends are trimmed.
  record.SetTitle(" \tTitle \xC3\xA9\t ");
  record.SetAuthor(u"  Author\t");
  record.SetComments(nullptr);
  EXPECT_EQ(std::string(record.CameraMake), "  Maker ");
  EXPECT_TRUE(record.CameraModel.empty());
  EXPECT_EQ(std::u16string(record.Title), u"Title \u00E9");
  EXPECT_EQ(std::u16string(record.Author), u"Author");
  EXPECT_TRUE(record.Comments.empty());
  // Only spaces and tabs are trimmed.
  record.SetAuthor("\nName\r");
  EXPECT_EQ(std::u16string(record.Author), u"\nName\r");
}

}  // namespace
}  // namespace picta
