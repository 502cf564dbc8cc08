/// @file
/// A view of a photo-metadata record; it never owns the record.
#pragma once

#include <cstdint>
#include <string>

#include <picta/image/exif_properties.h>
#include <picta/managed/lifetime.h>

namespace picta::Managed {

/// The object API's view of a bitmap's photo metadata (picta::ZoEXIFProperties), as
/// ZoBitmap::EXIFProperties() hands it out. Every member reads or writes the record it views;
/// every member but Dispose throws std::invalid_argument when the view was made over no record
/// or its record is gone (the bitmap disposed). Numeric values are the EXIF codes and units of
/// picta::ZoEXIFProperties; -1 (0 for the float values) means unknown.
class ZoEXIFProperties final {
 public:
  /// The colour spaces of picta::ZoEXIFProperties::ZoColourSpace.
  using ZoColourSpace = picta::ZoEXIFProperties::ZoColourSpace;
  using enum picta::ZoEXIFProperties::ZoColourSpace;

  /// A view of pParent, which must outlive the view.
  explicit ZoEXIFProperties(picta::ZoEXIFProperties* pParent);
  /// A view that throws std::invalid_argument once link reports pParent gone.
  ZoEXIFProperties(picta::ZoEXIFProperties* pParent, ZoLifeLink link);
  ZoEXIFProperties(const ZoEXIFProperties&) = delete;
  ZoEXIFProperties& operator=(const ZoEXIFProperties&) = delete;
  /// Releases nothing: the record stays with its bitmap.
  ~ZoEXIFProperties();

  /// Releases nothing: the view stays usable.
  void Dispose();

  /// Resets the record and fills it from the file's EXIF data, as
  /// picta::ZoEXIFProperties::Load does; false when the file is missing, not an image or holds
  /// no EXIF data.
  bool Load(const std::u16string& fileName);
  /// Writes the record into the existing photo file, replacing the file only when the whole
  /// write succeeds, as picta::ZoEXIFProperties::Save does; false, with the file untouched,
  /// when it cannot.
  bool Save(const std::u16string& fileName);
  /// Copies the metadata of the file fromFileName into the file fileName; the record takes no
  /// part. False, with fileName untouched, when it cannot.
  bool Clone(const std::u16string& fileName, const std::u16string& fromFileName);

  /// The picture's title.
  std::u16string Title() const;
  /// The picture's author.
  std::u16string Author() const;
  /// Comments on the picture.
  std::u16string Comments() const;
  /// @{
  /// Stored trimmed of leading and trailing spaces and tabs.
  void Title(const std::u16string& title);
  void Author(const std::u16string& author);
  void Comments(const std::u16string& comments);
  /// @}

  /// EXIF orientation, 1 to 8 (1 upright, 6 to be turned clockwise, 8 anticlockwise).
  std::int32_t Orientation() const;
  /// Sets the orientation stored by the next Save; a value of 0 or less is not written.
  void Orientation(std::int32_t orientation);
  /// The colour space the picture states.
  ZoColourSpace ColourSpace() const;
  /// @{
  /// Index 0 degrees, 1 minutes, 2 seconds; std::out_of_range for any other.
  float Latitude(std::int32_t index) const;
  float Longitude(std::int32_t index) const;
  /// @}
  /// The latitude in decimal degrees, positive north; any reference but 'N' counts as south.
  float DecimalLatitude() const;
  /// The longitude in decimal degrees, positive east; any reference but 'E' counts as west.
  float DecimalLongitude() const;
  /// True when any degree, minute or second of latitude or longitude is not 0.
  bool HasLocation() const;
  /// Altitude in metres above sea level; -1 below sea level.
  float Altitude() const;

  /// The camera's maker.
  std::u16string CameraMake() const;
  /// The camera's model.
  std::u16string CameraModel() const;
  /// When the photo was taken, in FILETIME ticks: 100-ns ticks since 1601-01-01 UTC (the
  /// file's date and time read as UTC); 0 when unknown.
  std::uint64_t TimeTaken() const;
  /// The picture's width in pixels: the bitmap's own once ZoBitmap::EXIFProperties() made the
  /// view.
  std::int32_t Width() const;
  /// The picture's height in pixels: the bitmap's own once ZoBitmap::EXIFProperties() made the
  /// view.
  std::int32_t Height() const;
  /// EXIF flash code: bit 0 set when the flash fired.
  std::int32_t FlashUsed() const;
  /// Focal length in millimetres.
  float FocalLength() const;
  /// Focal length in millimetres of a 35 mm camera with the same view.
  std::int32_t FocalLength35mmEquiv() const;
  /// Exposure time in seconds.
  float ExposureTime() const;
  /// Exposure compensation in EV (stops).
  float ExposureBias() const;
  /// EXIF exposure program: 1 manual, 2 program, 3 aperture priority, 4 shutter priority, 5 to
  /// 8 creative, action, portrait, landscape.
  std::int32_t ExposureProgram() const;
  /// EXIF exposure mode: 0 auto, 1 manual, 2 auto bracketing.
  std::int32_t ExposureMode() const;
  /// The f-number (5.6 for f/5.6).
  float ApertureFNumber() const;
  /// Digital zoom ratio; 0 when not used.
  float DigitalZoomRatio() const;
  /// ISO speed rating.
  std::int32_t ISO() const;
  /// EXIF white balance: 0 auto, 1 manual.
  std::int32_t Whitebalance() const;
  /// EXIF light source code (1 daylight, 2 fluorescent, 3 incandescent, 4 flash, ...).
  std::int32_t LightSource() const;
  /// EXIF metering mode code (1 average, 2 centre weighted, 3 spot, ..., 255 other).
  std::int32_t MeteringMode() const;

  /// The display texts of picta::ZoEXIFProperties, as UTF-16: FlashUsedText gives "No",
  /// "No (auto)" or "Yes" with details.
  std::u16string FlashUsedText() const;
  /// "50.0 mm", with " (75 in 35 mm)" when the equivalent is known; full has no influence.
  std::u16string FocalLengthText(bool full) const;
  /// "1/250" below a second, "2.50 s" from a second on, empty for 0.
  std::u16string ExposureTimeText() const;
  /// The exposure program's name; empty for a code without one.
  std::u16string ExposureProgramText() const;
  /// "Auto", "Manual" or "Auto bracketing"; empty for another code.
  std::u16string ExposureModeText() const;
  /// The light source's name; empty for a code without one.
  std::u16string LightSourceText() const;
  /// The metering mode's name; empty for a code without one.
  std::u16string MeteringModeText() const;
  /// Degrees, minutes, seconds and hemisphere, as in 51° 28' 38.0" North.
  std::u16string LatitudeText() const;
  /// Degrees, minutes, seconds and hemisphere, as in 0° 0' 5.3" West.
  std::u16string LongitudeText() const;
  /// "35.2 m", or "Below sea level" when below or not above 0.
  std::u16string AltitudeText() const;

 private:
  // Throws std::invalid_argument for a view made over no record, or whose record is gone.
  picta::ZoEXIFProperties& Record() const;

  picta::ZoEXIFProperties* m_pParent;
  ZoLifeLink m_Link;
};

}  // namespace picta::Managed
