// The photo-metadata record that every bitmap carries.
#pragma once

#include <cstdint>

#include "core/string.h"
#include "core/wide_string.h"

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
