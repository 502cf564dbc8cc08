/// @file
/// The photo-metadata record that every bitmap carries, with its file reading and writing and
/// its display texts.
#pragma once

#include <cstdint>

#include <picta/core/string.h>
#include <picta/core/wide_string.h>

namespace gdiplus {
class Image;
struct PropertyItem;
}  // namespace gdiplus

namespace picta {

/// The photo metadata (EXIF) of one picture: camera, exposure, location, texts and colour
/// profile. Numeric fields hold the EXIF values as coded; -1 (or 0 for the float fields)
/// means unknown in a new record. Not safe to use from two threads at once.
class ZoEXIFProperties {
 public:
  /// The colour space a picture says its colours are in.
  enum ZoColourSpace : std::int32_t {
    /// sRGB (EXIF ColorSpace 1).
    COLOUR_SPACE_SRGB = 0,
    /// Adobe RGB (1998) (EXIF ColorSpace 2).
    COLOUR_SPACE_ADOBE_RGB = 1,
    /// Any other or none stated (EXIF ColorSpace 0xFFFF).
    COLOUR_SPACE_UNCALIBRATED = 2,
  };

  /// A record of defaults: every number unknown, Orientation 1, no texts, sRGB, no profile.
  ZoEXIFProperties() = default;
  /// A copy of every field, with a copy of the ICC profile (none when it cannot be had).
  ZoEXIFProperties(const ZoEXIFProperties& source);
  /// Copies every field, and a copy of the ICC profile (none when it cannot be had).
  ZoEXIFProperties& operator=(const ZoEXIFProperties& source);
  /// Frees the ICC profile.
  ~ZoEXIFProperties();

  /// Back to the defaults, releasing the ICC profile.
  void Reset();
  /// Replaces the ICC profile with a copy of size bytes; null bytes or a size of 0 or less
  /// leave no profile. False when there is no profile afterwards (memory, or nothing given).
  bool SetICCProfile(const void* bytes, std::int32_t size);

  /// @{
  /// Setters of the text fields; null gives empty text. Titles, authors and comments are
  /// trimmed of leading and trailing spaces and tabs, camera names kept as they are. Narrow
  /// texts are UTF-8.
  void SetCameraMake(const char* text);
  void SetCameraModel(const char* text);
  void SetTitle(const char* text);
  void SetTitle(const char16_t* title);
  void SetAuthor(const char* text);
  void SetAuthor(const char16_t* author);
  void SetComments(const char16_t* comments);
  /// @}

  /// "No" (also for an unknown value), "No (auto)", or "Yes", followed for the codes that say
  /// more by the details in brackets, such as "Yes (auto, red eye reduction mode)".
  basalt::ZoString FlashUsedText() const;
  /// The focal length as "50.0 mm", followed by " (75 in 35 mm)" when the 35 mm equivalent is
  /// known (1 to 9999); full has no influence.
  basalt::ZoString FocalLengthText(bool full) const;
  /// "1/250" for times below a second (the reciprocal rounded), "2.50 s" from a second on,
  /// empty for 0.
  basalt::ZoString ExposureTimeText() const;
  /// The name of the exposure program ("Manual", "Aperture priority (semi-auto)", ...); empty
  /// for a code without one.
  basalt::ZoString ExposureProgramText() const;
  /// "Auto", "Manual" or "Auto bracketing"; empty for another code.
  basalt::ZoString ExposureModeText() const;
  /// "Daylight", "Fluorescent", "Incandescent", "Flash", "Fine weather" or "Shade"; empty for
  /// another code.
  basalt::ZoString LightSourceText() const;
  /// "Average", "Centre weight", "Spot", "Multi spot", "Pattern", "Partial" or "Other"; empty
  /// for another code.
  basalt::ZoString MeteringModeText() const;
  /// Degrees, minutes and seconds with the hemisphere, as in 51° 28' 38.0" North (the degree
  /// sign in UTF-8); any reference but 'N' reads as South.
  basalt::ZoString LatitudeText() const;
  /// As LatitudeText; any reference but 'W' reads as East.
  basalt::ZoString LongitudeText() const;
  /// "35.2 m", or "Below sea level" when BelowSeaLevel is set or the altitude is not above 0.
  basalt::ZoString AltitudeText() const;

  /// @{
  /// The decoder's property items mapped into the fields; the library's readers call these,
  /// callers have no use for them (the decoder's types are not installed). A failure to read
  /// the items is recorded as the image's last status; the fields then keep their values.
  void ReadPropertyItems(gdiplus::Image& image);
  void FromPropertyItem(const gdiplus::PropertyItem& item);
  /// @}

  /// Resets the record, then fills it from the file's EXIF data and comment (fields the file
  /// does not hold then read 0 or empty). False when the file does not exist, is not a
  /// regular file, does not open as an image, or holds no EXIF data; the record then holds
  /// the defaults.
  bool Load(const char16_t* fileName);
  /// Writes the record into the EXIF data of an existing photo file: the known numbers, the
  /// texts, the date taken and the colour space; the file's IPTC and XMP data are dropped. The
  /// new file replaces the old one only when the whole write succeeds. False, with the file
  /// untouched, when it does not exist, is not an image whose metadata can be rewritten, or
  /// cannot be written.
  bool Save(const char16_t* fileName) const;
  /// Copies the EXIF data of the file fromFileName into the file fileName, which keeps its
  /// pixels and its other metadata; this record takes no part. False, with fileName untouched,
  /// when either file is missing or not an image, or the write fails.
  bool Clone(const char16_t* fileName, const char16_t* fromFileName) const;

  /// The camera's maker, UTF-8.
  basalt::ZoString CameraMake;
  /// The camera's model, UTF-8.
  basalt::ZoString CameraModel;
  /// When the photo was taken, in FILETIME ticks: 100-ns ticks since 1601-01-01 UTC, the
  /// file's local date and time taken as UTC; 0 when unknown.
  std::uint64_t TimeTaken = 0;  // FILETIME ticks
  /// EXIF orientation, 1 to 8: 1 upright, 3 turned half round, 6 to be turned clockwise, 8 to be
  /// turned anticlockwise (2, 4, 5, 7 mirrored). 0 after a Load of a file without one.
  std::int32_t Orientation = 1;
  /// Pixel width the file records; ZoBitmap::EXIFProperties() sets the bitmap's own. -1 when
  /// unknown.
  std::int32_t Width = -1;
  /// Pixel height the file records; ZoBitmap::EXIFProperties() sets the bitmap's own. -1 when
  /// unknown.
  std::int32_t Height = -1;
  /// EXIF flash code: bit 0 set when the flash fired; -1 when unknown.
  std::int32_t FlashUsed = -1;
  /// Focal length in millimetres; 0 when unknown.
  float FocalLength = 0.0f;
  /// Focal length in millimetres of a 35 mm camera with the same view; -1 when unknown.
  std::int32_t FocalLength35mmEquiv = -1;
  /// Exposure time in seconds; 0 when unknown.
  float ExposureTime = 0.0f;
  /// Exposure compensation in EV (stops), negative for darker.
  float ExposureBias = 0.0f;
  /// EXIF exposure program: 1 manual, 2 program, 3 aperture priority, 4 shutter priority, 5 to 8
  /// creative, action, portrait, landscape; -1 when unknown.
  std::int32_t ExposureProgram = -1;
  /// EXIF exposure mode: 0 auto, 1 manual, 2 auto bracketing; -1 when unknown.
  std::int32_t ExposureMode = -1;
  /// The f-number (5.6 for f/5.6); 0 when unknown.
  float ApertureFNumber = 0.0f;
  /// Digital zoom ratio; 0 when unknown or not used.
  float DigitalZoomRatio = 0.0f;
  /// ISO speed rating; -1 when unknown.
  std::int32_t ISO = -1;
  /// EXIF white balance: 0 auto, 1 manual; -1 when unknown.
  std::int32_t Whitebalance = -1;
  /// EXIF light source code (1 daylight, 2 fluorescent, 3 incandescent, 4 flash, ...); -1 when
  /// unknown.
  std::int32_t LightSource = -1;
  /// EXIF metering mode code (1 average, 2 centre weighted, 3 spot, ..., 255 other); -1 when
  /// unknown.
  std::int32_t MeteringMode = -1;
  /// The picture's title, UTF-16.
  basalt::ZoWideString Title;
  /// The picture's author, UTF-16.
  basalt::ZoWideString Author;
  /// Comments on the picture, UTF-16.
  basalt::ZoWideString Comments;
  /// The latitude's hemisphere as the character code of its letter ('N' or 'S'); 0 when none.
  std::int32_t LatitudeRef = 0;
  /// The longitude's hemisphere as the character code of its letter ('E' or 'W'); 0 when none.
  std::int32_t LongitudeRef = 0;
  /// Latitude: degrees, minutes and seconds.
  float Latitude[3] = {0.0f, 0.0f, 0.0f};
  /// Longitude: degrees, minutes and seconds.
  float Longitude[3] = {0.0f, 0.0f, 0.0f};
  /// Altitude in metres above sea level; Load gives -1 for a file that says below sea level.
  float Altitude = 0.0f;
  /// 1 when the altitude is below sea level (as the decoder road reads it), else 0.
  std::int32_t BelowSeaLevel = 0;
  /// The colour space the picture states.
  ZoColourSpace ColourSpace = COLOUR_SPACE_SRGB;
  /// The embedded ICC colour profile, ICCProfileSize bytes, or null. The record owns it:
  /// replace it through SetICCProfile, never free or reassign it.
  std::uint8_t* ICCProfile = nullptr;  // a core_malloc block that this record owns
  /// Bytes of ICCProfile; 0 when there is none.
  std::int32_t ICCProfileSize = 0;
};

}  // namespace picta
