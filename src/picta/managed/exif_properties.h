// A view of a photo-metadata record; it never owns the record.
#pragma once

#include <cstdint>
#include <string>

#include <picta/image/exif_properties.h>
#include <picta/managed/lifetime.h>

namespace picta::Managed {

class ZoEXIFProperties final {
 public:
  using ZoColourSpace = picta::ZoEXIFProperties::ZoColourSpace;
  using enum picta::ZoEXIFProperties::ZoColourSpace;

  // pParent must outlive the view.
  explicit ZoEXIFProperties(picta::ZoEXIFProperties* pParent);
  // A view that throws std::invalid_argument once link reports pParent gone.
  ZoEXIFProperties(picta::ZoEXIFProperties* pParent, ZoLifeLink link);
  ZoEXIFProperties(const ZoEXIFProperties&) = delete;
  ZoEXIFProperties& operator=(const ZoEXIFProperties&) = delete;
  ~ZoEXIFProperties();

  // Releases nothing: the view stays usable.
  void Dispose();

  bool Load(const std::u16string& fileName);
  bool Save(const std::u16string& fileName);
  // Copies the metadata of the file fromFileName into the file fileName.
  bool Clone(const std::u16string& fileName, const std::u16string& fromFileName);

  std::u16string Title() const;
  std::u16string Author() const;
  std::u16string Comments() const;
  // Stored trimmed of leading and trailing spaces and tabs.
  void Title(const std::u16string& title);
  void Author(const std::u16string& author);
  void Comments(const std::u16string& comments);

  std::int32_t Orientation() const;
  void Orientation(std::int32_t orientation);
  ZoColourSpace ColourSpace() const;
  // Index 0 degrees, 1 minutes, 2 seconds; std::out_of_range for any other.
  float Latitude(std::int32_t index) const;
  float Longitude(std::int32_t index) const;
  float DecimalLatitude() const;
  float DecimalLongitude() const;
  bool HasLocation() const;
  // -1 below sea level, else the stored altitude in metres.
  float Altitude() const;

  std::u16string CameraMake() const;
  std::u16string CameraModel() const;
  std::uint64_t TimeTaken() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t FlashUsed() const;
  float FocalLength() const;
  std::int32_t FocalLength35mmEquiv() const;
  float ExposureTime() const;
  float ExposureBias() const;
  std::int32_t ExposureProgram() const;
  std::int32_t ExposureMode() const;
  float ApertureFNumber() const;
  float DigitalZoomRatio() const;
  std::int32_t ISO() const;
  std::int32_t Whitebalance() const;
  std::int32_t LightSource() const;
  std::int32_t MeteringMode() const;

  std::u16string FlashUsedText() const;
  std::u16string FocalLengthText(bool full) const;
  std::u16string ExposureTimeText() const;
  std::u16string ExposureProgramText() const;
  std::u16string ExposureModeText() const;
  std::u16string LightSourceText() const;
  std::u16string MeteringModeText() const;
  std::u16string LatitudeText() const;
  std::u16string LongitudeText() const;
  std::u16string AltitudeText() const;

 private:
  // Throws std::invalid_argument for a view made over no record, or whose record is gone.
  picta::ZoEXIFProperties& Record() const;

  picta::ZoEXIFProperties* m_pParent;
  ZoLifeLink m_Link;
};

}  // namespace picta::Managed
