// Display texts of the coded EXIF values.
#include <cmath>

#include <picta/image/exif_properties.h>

namespace picta {
namespace {

// Turns the numeric fields of the EXIF record into English texts for display. Coded values go
// through Lookup and a constant table, where a code without an entry gives empty text; measured
// values are formatted with their units. The methods are const and work from the record's current
// fields, so they can be called in whatever order.
struct Code {
  std::int32_t value;
  const char* text;
};

// Taking the table by reference lets N follow from its entries, so one can be added without
// keeping a count.
template <std::size_t N>
basalt::ZoString Lookup(const Code (&table)[N], std::int32_t value) {
  for (const Code& code : table) {
    if (code.value == value) return code.text;
  }
  return basalt::ZoString();
}

// Keys are odd because FlashUsedText looks up odd values only. The texts begin with a space as
// they are appended to "Yes"; 1 has no entry and gives plain "Yes".
constexpr Code kFlashFired[] = {
    {5, " (Strobe light not detected)"},
    {7, " (Strobe light detected) "},
    {9, " (manual)"},
    {13, " (manual, return light not detected)"},
    {15, " (manual, return light  detected)"},
    {25, " (auto)"},
    {29, " (auto, return light not detected)"},
    {31, " (auto, return light detected)"},
    {65, " (red eye reduction mode)"},
    {69, " (red eye reduction mode return light not detected)"},
    {71, " (red eye reduction mode return light  detected)"},
    {73, " (manual, red eye reduction mode)"},
    {77, " (manual, red eye reduction mode, return light not detected)"},
    {79, " (red eye reduction mode, return light detected)"},
    {89, " (auto, red eye reduction mode)"},
    {93, " (auto, red eye reduction mode, return light not detected)"},
    {95, " (auto, red eye reduction mode, return light detected)"},
};

constexpr Code kExposurePrograms[] = {
    {1, "Manual"},
    {2, "Program (auto)"},
    {3, "Aperture priority (semi-auto)"},
    {4, "Shutter priority (semi-auto)"},
    {5, "Creative program (based towards depth of field)"},
    {6, "Action program (based towards fast shutter speed)"},
    {7, "Portrait mode"},
    {8, "Landscape mode"},
};

constexpr Code kExposureModes[] = {{0, "Auto"}, {1, "Manual"}, {2, "Auto bracketing"}};

constexpr Code kLightSources[] = {{1, "Daylight"},     {2, "Fluorescent"},  {3, "Incandescent"},
                                  {4, "Flash"},        {9, "Fine weather"}, {11, "Shade"}};

constexpr Code kMeteringModes[] = {{1, "Average"},    {2, "Centre weight"}, {3, "Spot"},
                                   {4, "Multi spot"}, {5, "Pattern"},       {6, "Partial"},
                                   {255, "Other"}};

// Degrees, minutes and seconds, then the hemisphere.
basalt::ZoString Coordinate(const float (&dms)[3], const char* hemisphere) {
  // For example 48, 51 and 29.6 with "North" give 48° 51' 29.6" North.
  basalt::ZoString text, part;
  text += part.Format("%.0f", dms[0]);
  text += "\u00B0 ";
  // Without a width the 0 flag has no effect, so this prints like "%.0f".
  text += part.Format("%0.f", dms[1]);
  text += "' ";
  text += part.Format("%0.1f", dms[2]);
  text += "\" ";
  text += hemisphere;
  return text;
}

}  // namespace

basalt::ZoString ZoEXIFProperties::FlashUsedText() const {
  // Must come before the parity test: -1 % 2 is -1, so a negative value would pass for odd and
  // read "Yes".
  if (FlashUsed < 0) return "No";
  // The lowest bit tells whether the flash fired; of the even values only 24 has a text of its
  // own.
  if (FlashUsed % 2 == 0) return FlashUsed == 24 ? "No (auto)" : "No";
  return basalt::ZoString("Yes") + Lookup(kFlashFired, FlashUsed);
}

// Both values of full give the same text.
basalt::ZoString ZoEXIFProperties::FocalLengthText(bool) const {
  basalt::ZoString text;
  text.Format("%0.1f mm", FocalLength);
  // Outside 1 to 9999 the equivalent is left out. With 50 and 75 the text is "50.0 mm (75 in 35
  // mm)".
  if (FocalLength35mmEquiv > 0 && FocalLength35mmEquiv < 10000) {
    text += " (";
    text += FocalLength35mmEquiv;
    text += " in 35 mm)";
  }
  return text;
}

basalt::ZoString ZoEXIFProperties::ExposureTimeText() const {
  const float t = ExposureTime;
  basalt::ZoString text;
  if (t == 0.0f) return text;
  // NaN fails every comparison, so it is caught by name here and never reaches the reciprocal.
  if (t >= 1.0f || std::isnan(t)) return text.Format("%0.2f s", t);
  const float inverse = 1.0f / t;
  // Rounds to the nearest whole number, halves away from zero: 0.008 s gives 125 and "1/125", 0.3
  // s gives 3.33 and "1/3".
  const float rounded = std::trunc(inverse + (inverse < 0.0f ? -0.5f : 0.5f));
  // Beyond 32 bits (times below about 4.7e-10 s) the quotient is printed as it is.
  if (std::fabs(rounded) < 2147483648.0f) return text.Format("1/%d", static_cast<int>(rounded));
  // Converting so large a float to int would be undefined, hence the float format.
  return text.Format("1/%.0f", rounded);
}

basalt::ZoString ZoEXIFProperties::ExposureProgramText() const {
  return Lookup(kExposurePrograms, ExposureProgram);
}

basalt::ZoString ZoEXIFProperties::ExposureModeText() const {
  return Lookup(kExposureModes, ExposureMode);
}

basalt::ZoString ZoEXIFProperties::LightSourceText() const {
  return Lookup(kLightSources, LightSource);
}

basalt::ZoString ZoEXIFProperties::MeteringModeText() const {
  return Lookup(kMeteringModes, MeteringMode);
}

basalt::ZoString ZoEXIFProperties::LatitudeText() const {
  // The mask undoes the sign extension of the stored 8-bit code. Only 'N' gives North; an unset
  // reference of 0 reads South.
  return Coordinate(Latitude, (LatitudeRef & 0xFF) == 'N' ? "North" : "South");
}

basalt::ZoString ZoEXIFProperties::LongitudeText() const {
  // Here the fallback is East, and only 'W' gives West.
  return Coordinate(Longitude, (LongitudeRef & 0xFF) == 'W' ? "West" : "East");
}

basalt::ZoString ZoEXIFProperties::AltitudeText() const {
  basalt::ZoString text;
  // The number appears only for a positive altitude with the flag at 0; a height of exactly 0
  // takes the other text.
  if (BelowSeaLevel == 0 && Altitude > 0.0f) return text.Format("%.1f m", Altitude);
  return "Below sea level";
}

}  // namespace picta
