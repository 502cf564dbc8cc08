// The EXIF record's file operations through Exiv2: Load, Save and Clone by file name.
#include <exiv2/exiv2.hpp>

#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <picta/core/conversion.h>
#include <picta/core/file_functions.h>
#include <picta/core/native_file_name.h>
#include <picta/files/exif/exif_dates.h>
#include <picta/files/exif/exif_values.h>
#include <picta/files/file_rewrite.h>
#include <picta/image/exif_properties.h>
#include <picta/platform/gdiplus/exiv2_setup.h>

namespace picta {
namespace {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

// Given a name, Exiv2 reads "-" as standard input and opens a connection for a URL; an explicit
// file object opens the file of that name and nothing else. Null when the file holds no image
// format that Exiv2 knows.
ImagePtr OpenImage(const std::string& nativePath) {
  gdiplus::SetUpExiv2();
  // Exiv2 0.27 hands its objects over in std::auto_ptr, deprecated since C++11.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(nativePath));
  return ImagePtr(Exiv2::ImageFactory::open(io).release());
#pragma GCC diagnostic pop
}

// An image over bytes in memory: Exiv2 writes its changes there, where they are checked before
// anything reaches the disk.
ImagePtr OpenImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(LONG_MAX)) return nullptr;
  gdiplus::SetUpExiv2();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ImagePtr(Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size())).release());
#pragma GCC diagnostic pop
}

// The image's bytes as Exiv2 left them, whole, into the new file.
bool WriteImage(Exiv2::Image& image, basalt::ZoFileReplacement& replacement) {
  Exiv2::BasicIo& io = image.io();
  if (io.open() != 0) return false;
  Exiv2::IoCloser closer(io);
  const long size = io.size();
  const Exiv2::byte* bytes = size > 0 ? io.mmap(false) : nullptr;
  return bytes != nullptr && replacement.Write(bytes, static_cast<std::size_t>(size));
}

bool Allows(const Exiv2::Image& image, Exiv2::MetadataId kind, Exiv2::AccessMode mode) {
  return (image.checkMode(kind) & mode) != 0;
}

// The XP tags hold little-endian UTF-16 text; it is read from the stored bytes themselves.
basalt::ZoWideString WideTextOf(const Exiv2::Exifdatum& datum) {
  const long size = datum.size();
  if (size <= 0) return basalt::ZoWideString();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  datum.copy(bytes.data(), Exiv2::littleEndian);
  return basalt::Utf16LittleEndianText(bytes.data(), bytes.size());
}

basalt::ZoWideString Widened(const basalt::ZoString& text) { return basalt::WideCopy(text); }

// Exiv2 prints a user comment behind its character-set mark; the record holds the comment alone.
basalt::ZoString CommentTextOf(const Exiv2::Exifdatum& datum) {
  const auto* comment = datum.size() > 0 ? dynamic_cast<const Exiv2::CommentValue*>(&datum.value())
                                         : nullptr;
  return comment != nullptr ? basalt::ZoString(comment->comment()) : ExifValueToString(datum);
}

void SetUtf16Bytes(Exiv2::Exifdatum& datum, const basalt::ZoWideString& text) {
  const std::vector<std::uint8_t> bytes = basalt::Utf16LittleEndianBytes(text);
  Exiv2::DataValue value(Exiv2::unsignedByte);
  value.read(bytes.data(), static_cast<long>(bytes.size()));
  datum.setValue(&value);
}

// One unsigned 16-bit value. A pixel dimension beyond that range takes 32 bits, which its tag
// allows; any other value that does not fit is not written.
void SetShort(Exiv2::ExifData& exif, const char* key, std::int32_t value, bool mayBeLong = false) {
  if (value >= 0 && value <= 0xFFFF) {
    exif[key] = static_cast<std::uint16_t>(value);
  } else if (value > 0xFFFF && mayBeLong) {
    exif[key] = static_cast<std::uint32_t>(value);
  }
}

void SetRational(Exiv2::ExifData& exif, const char* key, float value) {
  std::int32_t n = 0, d = 0;
  exif[key] = std::string(FloatToRationalText(value, n, d));
}

void SetPositiveRational(Exiv2::ExifData& exif, const char* key, float value) {
  if (value > 0.0f) SetRational(exif, key, value);
}

ZoEXIFProperties::ZoColourSpace ColourSpaceOf(std::int32_t value) {
  return value == 1   ? ZoEXIFProperties::COLOUR_SPACE_SRGB
         : value == 2 ? ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB
                      : ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED;
}

}  // namespace

bool ZoEXIFProperties::Load(const char16_t* fileName) {
  Reset();
  if (!basalt::FileExists(fileName)) return false;
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  if (!path) return false;
  ImagePtr image;
  try {
    image = OpenImage(*path);
    if (!image) return false;
    image->readMetadata();
    if (image->exifData().empty()) return false;
  } catch (...) {
    return false;
  }
  // From here a failure keeps what was read so far.
  try {
    if (Allows(*image, Exiv2::mdComment, Exiv2::amRead)) Comments = Widened(image->comment());
    if (!Allows(*image, Exiv2::mdExif, Exiv2::amRead)) return true;
    // Looking a key up adds an empty datum for it to this copy in memory, which reads as none.
    Exiv2::ExifData& exif = image->exifData();
    const auto text = [&exif](const char* key) { return ExifValueToString(exif[key]); };
    const auto integer = [&exif](const char* key) { return ExifValueToLong(exif[key], 0); };
    const auto real = [&exif](const char* key, std::int32_t n = 0) {
      return ExifValueToFloat(exif[key], n);
    };
    CameraMake = text("Exif.Image.Make");
    CameraModel = text("Exif.Image.Model");
    Orientation = integer("Exif.Image.Orientation");
    Width = integer("Exif.Photo.PixelXDimension");
    Height = integer("Exif.Photo.PixelYDimension");
    FlashUsed = integer("Exif.Photo.Flash");
    FocalLength = real("Exif.Photo.FocalLength");
    FocalLength35mmEquiv = integer("Exif.Photo.FocalLengthIn35mmFilm");
    ExposureTime = real("Exif.Photo.ExposureTime");
    ExposureBias = real("Exif.Photo.ExposureBiasValue");
    ExposureProgram = integer("Exif.Photo.ExposureProgram");
    ExposureMode = integer("Exif.Photo.ExposureMode");
    ApertureFNumber = real("Exif.Photo.FNumber");
    DigitalZoomRatio = real("Exif.Photo.DigitalZoomRatio");
    ISO = integer("Exif.Photo.ISOSpeedRatings");
    Whitebalance = integer("Exif.Photo.WhiteBalance");
    LightSource = integer("Exif.Photo.LightSource");
    MeteringMode = integer("Exif.Photo.MeteringMode");
    LatitudeRef = integer("Exif.GPSInfo.GPSLatitudeRef");
    for (std::int32_t i = 0; i < 3; ++i) Latitude[i] = real("Exif.GPSInfo.GPSLatitude", i);
    LongitudeRef = integer("Exif.GPSInfo.GPSLongitudeRef");
    for (std::int32_t i = 0; i < 3; ++i) Longitude[i] = real("Exif.GPSInfo.GPSLongitude", i);
    // An absent reference counts as below sea level too.
    Altitude = integer("Exif.GPSInfo.GPSAltitudeRef") != 0 ? -1.0f
                                                            : real("Exif.GPSInfo.GPSAltitude");
    Title = WideTextOf(exif["Exif.Image.XPTitle"]);
    Author = WideTextOf(exif["Exif.Image.XPAuthor"]);
    if (Author.empty()) Author = Widened(text("Exif.Image.Artist"));
    basalt::ZoWideString comment = WideTextOf(exif["Exif.Image.XPComment"]);
    if (!comment.empty()) Comments = std::move(comment);
    if (Comments.empty()) Comments = Widened(CommentTextOf(exif["Exif.Photo.UserComment"]));
    SetExifDate(TimeTaken, text("Exif.Photo.DateTimeOriginal"));
    ColourSpace = ColourSpaceOf(integer("Exif.Photo.ColorSpace"));
  } catch (...) {
  }
  return true;
}

bool ZoEXIFProperties::Save(const char16_t* fileName) const {
  if (!basalt::FileExists(fileName)) return false;
  const std::optional<std::string> path = basalt::ResolvedNativeFileName(fileName);
  if (!path) return false;
  return RewriteFile(*path, [this](std::span<const std::uint8_t> old,
                                   basalt::ZoFileReplacement& replacement) {
    try {
      ImagePtr image = OpenImage(old);
      if (!image) return false;
      image->readMetadata();
      Exiv2::ExifData& exif = image->exifData();
      image->clearIptcData();
      image->clearXmpData();
      if (Allows(*image, Exiv2::mdComment, Exiv2::amWrite)) {
        image->setComment(basalt::NarrowCopyOf(Comments));
      }
      if (Allows(*image, Exiv2::mdExif, Exiv2::amWrite)) {
        if (!CameraMake.empty()) exif["Exif.Image.Make"] = std::string(CameraMake);
        if (!CameraModel.empty()) exif["Exif.Image.Model"] = std::string(CameraModel);
        if (Orientation > 0) SetShort(exif, "Exif.Image.Orientation", Orientation);
        if (Width > 0) SetShort(exif, "Exif.Photo.PixelXDimension", Width, true);
        if (Height > 0) SetShort(exif, "Exif.Photo.PixelYDimension", Height, true);
        if (FlashUsed != -1) SetShort(exif, "Exif.Photo.Flash", FlashUsed);
        SetPositiveRational(exif, "Exif.Photo.FocalLength", FocalLength);
        if (FocalLength35mmEquiv != -1) {
          SetShort(exif, "Exif.Photo.FocalLengthIn35mmFilm", FocalLength35mmEquiv);
        }
        SetPositiveRational(exif, "Exif.Photo.ExposureTime", ExposureTime);
        SetRational(exif, "Exif.Photo.ExposureBiasValue", ExposureBias);
        if (ExposureProgram != -1) SetShort(exif, "Exif.Photo.ExposureProgram", ExposureProgram);
        if (ExposureMode != -1) SetShort(exif, "Exif.Photo.ExposureMode", ExposureMode);
        SetPositiveRational(exif, "Exif.Photo.FNumber", ApertureFNumber);
        SetPositiveRational(exif, "Exif.Photo.DigitalZoomRatio", DigitalZoomRatio);
        if (ISO != -1) SetShort(exif, "Exif.Photo.ISOSpeedRatings", ISO);
        if (Whitebalance != -1) SetShort(exif, "Exif.Photo.WhiteBalance", Whitebalance);
        if (LightSource != -1) SetShort(exif, "Exif.Photo.LightSource", LightSource);
        if (MeteringMode != -1) SetShort(exif, "Exif.Photo.MeteringMode", MeteringMode);
        SetUtf16Bytes(exif["Exif.Image.XPTitle"], Title);
        SetUtf16Bytes(exif["Exif.Image.XPAuthor"], Author);
        exif["Exif.Image.Artist"] = basalt::NarrowCopyOf(Author);
        SetUtf16Bytes(exif["Exif.Image.XPComment"], Comments);
        exif["Exif.Photo.UserComment"] = "charset=\"Ascii\" " + basalt::NarrowCopyOf(Comments);
        if (TimeTaken != 0) {
          // A count that names no calendar time writes no date.
          if (const auto date = ExifDateText(TimeTaken)) {
            exif["Exif.Photo.DateTimeOriginal"] = std::string(*date);
          }
        }
        exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(
            ColourSpace == COLOUR_SPACE_SRGB ? 1 : ColourSpace == COLOUR_SPACE_ADOBE_RGB ? 2 : 0xFFFF);
        exif["Exif.Image.ImageDescription"] = basalt::NarrowCopyOf(Title);
      }
      image->writeMetadata();
      return WriteImage(*image, replacement);
    } catch (...) {
      return false;
    }
  });
}

bool ZoEXIFProperties::Clone(const char16_t* fileName, const char16_t* fromFileName) const {
  // The source must be a regular file too: opening a FIFO would wait for a writer.
  if (!basalt::FileExists(fileName) || !basalt::FileExists(fromFileName)) return false;
  const std::optional<std::string> from = basalt::ResolvedNativeFileName(fromFileName);
  const std::optional<std::string> to = basalt::ResolvedNativeFileName(fileName);
  if (!from || !to) return false;
  try {
    ImagePtr source = OpenImage(*from);
    if (!source) return false;
    source->readMetadata();
    return RewriteFile(*to, [&source](std::span<const std::uint8_t> old,
                                      basalt::ZoFileReplacement& replacement) {
      try {
        // The target's own metadata is read first: unread, its colour profile, comment, IPTC
        // and XMP data would be dropped by the write.
        ImagePtr target = OpenImage(old);
        if (!target) return false;
        target->readMetadata();
        target->setExifData(source->exifData());
        target->writeMetadata();
        return WriteImage(*target, replacement);
      } catch (...) {
        return false;
      }
    });
  } catch (...) {
    return false;
  }
}

}  // namespace picta
