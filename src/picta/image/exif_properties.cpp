/*
 * Gives the metadata record its value semantics and its text setters. Most members copy
 * themselves, but the ICC profile is a raw block owned by one record, so assignment, reset and
 * direct setting all pass through SetICCProfile, which makes a copy of its own and frees the old
 * block. The copy constructor and Reset are both built on the assignment operator. Titles, authors
 * and comments share one trimming helper.
 */
#include <picta/image/exif_properties.h>

#include <cstring>

#include <picta/core/core_allocator.h>

namespace picta {

// The member initialisers run first, so ICCProfile is null when the assignment frees the old
// profile.
ZoEXIFProperties::ZoEXIFProperties(const ZoEXIFProperties& source) { *this = source; }

ZoEXIFProperties& ZoEXIFProperties::operator=(const ZoEXIFProperties& source) {
  if (this == &source) return *this;
  // The fields are listed by hand: a new one must be added here, or copies and Reset will miss it.
  CameraMake = source.CameraMake;
  CameraModel = source.CameraModel;
  TimeTaken = source.TimeTaken;
  Orientation = source.Orientation;
  Width = source.Width;
  Height = source.Height;
  FlashUsed = source.FlashUsed;
  FocalLength = source.FocalLength;
  FocalLength35mmEquiv = source.FocalLength35mmEquiv;
  ExposureTime = source.ExposureTime;
  ExposureBias = source.ExposureBias;
  ExposureProgram = source.ExposureProgram;
  ExposureMode = source.ExposureMode;
  ApertureFNumber = source.ApertureFNumber;
  DigitalZoomRatio = source.DigitalZoomRatio;
  ISO = source.ISO;
  Whitebalance = source.Whitebalance;
  LightSource = source.LightSource;
  MeteringMode = source.MeteringMode;
  Title = source.Title;
  Author = source.Author;
  Comments = source.Comments;
  LatitudeRef = source.LatitudeRef;
  LongitudeRef = source.LongitudeRef;
  std::memcpy(Latitude, source.Latitude, sizeof Latitude);
  std::memcpy(Longitude, source.Longitude, sizeof Longitude);
  Altitude = source.Altitude;
  BelowSeaLevel = source.BelowSeaLevel;
  ColourSpace = source.ColourSpace;
  // The result is not checked: if memory runs out, the copy has the other fields but no profile.
  SetICCProfile(source.ICCProfile, source.ICCProfileSize);
  return *this;
}

ZoEXIFProperties::~ZoEXIFProperties() { core_free(ICCProfile); }

// The default record has a null profile of size 0, so the assignment also frees the current block.
void ZoEXIFProperties::Reset() { *this = ZoEXIFProperties(); }

bool ZoEXIFProperties::SetICCProfile(const void* bytes, std::int32_t size) {
  std::uint8_t* copy = nullptr;
  if (bytes != nullptr && size > 0) {
    copy = static_cast<std::uint8_t*>(core_malloc(static_cast<std::uint64_t>(size), 1));
    if (copy != nullptr) std::memcpy(copy, bytes, static_cast<std::size_t>(size));
  }
  // The old block is freed only after the copy is made, so bytes may point into the current
  // profile.
  core_free(ICCProfile);
  ICCProfile = copy;
  ICCProfileSize = copy != nullptr ? size : 0;
  // Clearing with null or a size of 0 also returns false, although the old profile is gone as
  // asked.
  return copy != nullptr;
}

void ZoEXIFProperties::SetCameraMake(const char* text) { CameraMake = basalt::ZoString(text); }

void ZoEXIFProperties::SetCameraModel(const char* text) { CameraModel = basalt::ZoString(text); }

namespace {

void SetTrimmed(basalt::ZoWideString& field, basalt::ZoWideString text) {
  field = std::move(text);
  field.Trim();
}

}  // namespace

void ZoEXIFProperties::SetTitle(const char* text) {
  SetTrimmed(Title, basalt::ZoWideString(basalt::ZoString(text)));
}

void ZoEXIFProperties::SetTitle(const char16_t* title) {
  SetTrimmed(Title, basalt::ZoWideString(title));
}

void ZoEXIFProperties::SetAuthor(const char* text) {
  SetTrimmed(Author, basalt::ZoWideString(basalt::ZoString(text)));
}

void ZoEXIFProperties::SetAuthor(const char16_t* author) {
  SetTrimmed(Author, basalt::ZoWideString(author));
}

void ZoEXIFProperties::SetComments(const char16_t* comments) {
  SetTrimmed(Comments, basalt::ZoWideString(comments));
}

}  // namespace picta
