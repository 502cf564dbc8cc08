// The photo-metadata record that every bitmap carries.
#pragma once

#include <cstdint>

#include <picta/core/string.h>
#include <picta/core/wide_string.h>

namespace gdiplus {
class Image;
struct PropertyItem;
}  // namespace gdiplus

namespace picta {

class ZoEXIFProperties {
 public:
  enum ZoColourSpace : std::int32_t {
    COLOUR_SPACE_SRGB = 0,
    COLOUR_SPACE_ADOBE_RGB = 1,
    COLOUR_SPACE_UNCALIBRATED = 2,
  };

  ZoEXIFProperties() = default;
  ZoEXIFProperties(const ZoEXIFProperties& source);
  ZoEXIFProperties& operator=(const ZoEXIFProperties& source);
  ~ZoEXIFProperties();

  // Back to the defaults, releasing the ICC profile.
  void Reset();
  // Replaces the ICC profile with a copy of size bytes; on failure the record holds none.
  bool SetICCProfile(const void* bytes, std::int32_t size);

  // Setters of the text fields; null gives empty text. Titles, authors and comments are
  // trimmed of spaces and tabs, camera names kept as they are. Narrow texts are UTF-8.
  void SetCameraMake(const char* text);
  void SetCameraModel(const char* text);
  void SetTitle(const char* text);
  void SetTitle(const char16_t* title);
  void SetAuthor(const char* text);
  void SetAuthor(const char16_t* author);
  void SetComments(const char16_t* comments);

  // Display texts of the coded values (files/exif_texts.cpp).
  basalt::ZoString FlashUsedText() const;
  basalt::ZoString FocalLengthText(bool full) const;
  basalt::ZoString ExposureTimeText() const;
  basalt::ZoString ExposureProgramText() const;
  basalt::ZoString ExposureModeText() const;
  basalt::ZoString LightSourceText() const;
  basalt::ZoString MeteringModeText() const;
  basalt::ZoString LatitudeText() const;
  basalt::ZoString LongitudeText() const;
  basalt::ZoString AltitudeText() const;

  // The decoder's property items mapped into the fields (files/exif_property_items.cpp). A
  // failure to read them is recorded as the image's last status; the fields then keep their
  // values.
  void ReadPropertyItems(gdiplus::Image& image);
  void FromPropertyItem(const gdiplus::PropertyItem& item);

  // The metadata of image files through Exiv2 (files/exif_files.cpp). Load resets the record,
  // then fills it from the file's EXIF data and comment: false when the file does not open or
  // holds no EXIF data. Save writes the record into an existing file; Clone copies the EXIF
  // data of fromFileName into fileName. A file is changed only when the whole write succeeds.
  bool Load(const char16_t* fileName);
  bool Save(const char16_t* fileName) const;
  bool Clone(const char16_t* fileName, const char16_t* fromFileName) const;

  basalt::ZoString CameraMake;
  basalt::ZoString CameraModel;
  std::uint64_t TimeTaken = 0;  // FILETIME ticks
  std::int32_t Orientation = 1;
  std::int32_t Width = -1;
  std::int32_t Height = -1;
  std::int32_t FlashUsed = -1;
  float FocalLength = 0.0f;
  std::int32_t FocalLength35mmEquiv = -1;
  float ExposureTime = 0.0f;
  float ExposureBias = 0.0f;
  std::int32_t ExposureProgram = -1;
  std::int32_t ExposureMode = -1;
  float ApertureFNumber = 0.0f;
  float DigitalZoomRatio = 0.0f;
  std::int32_t ISO = -1;
  std::int32_t Whitebalance = -1;
  std::int32_t LightSource = -1;
  std::int32_t MeteringMode = -1;
  basalt::ZoWideString Title;
  basalt::ZoWideString Author;
  basalt::ZoWideString Comments;
  std::int32_t LatitudeRef = 0;
  std::int32_t LongitudeRef = 0;
  float Latitude[3] = {0.0f, 0.0f, 0.0f};
  float Longitude[3] = {0.0f, 0.0f, 0.0f};
  float Altitude = 0.0f;
  std::int32_t BelowSeaLevel = 0;
  ZoColourSpace ColourSpace = COLOUR_SPACE_SRGB;
  std::uint8_t* ICCProfile = nullptr;  // a core_malloc block that this record owns
  std::int32_t ICCProfileSize = 0;
};

}  // namespace picta
