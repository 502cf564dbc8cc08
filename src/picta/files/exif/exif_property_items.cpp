// The mapping of the decoder's property items into the EXIF record.
#include <picta/files/exif/exif_property_items.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <picta/core/conversion.h>
#include <picta/files/exif/exif_dates.h>
#include <picta/image/exif_properties.h>

namespace picta {
namespace {

// Turns the image metadata that GDI+ hands out into fields of the EXIF record. ReadPropertyItems
// fetches the items in one block and passes them one by one to FromPropertyItem, which picks a
// field by the item's id and a converter by what that field holds. The converters branch on the
// item's type, and their binary numbers come through Component, which checks the item's length
// before it reads. Items are applied in the order received, so where two ids feed one field that
// order can matter.
const std::uint8_t* Bytes(const gdiplus::PropertyItem& item) {
  return static_cast<const std::uint8_t*>(item.value);
}

// The component of size bytes at index, little-endian; 0 when the value is shorter.
std::uint64_t Component(const gdiplus::PropertyItem& item, std::uint64_t index, std::uint32_t size) {
  // Component 2 of size 4 needs 12 bytes. The product is formed in 64 bits, so a large index
  // cannot wrap round and pass the check.
  if (item.value == nullptr || (index + 1) * size > item.length) return 0;
  std::uint64_t value = 0;
  // Built byte by byte, so neither the value's alignment nor the host's byte order matters: 0x34,
  // 0x12 gives 0x1234.
  for (std::uint32_t i = 0; i < size; ++i) value |= std::uint64_t{Bytes(item)[index * size + i]} << (8 * i);
  return value;
}

// The first character, upper-cased, as a signed 8-bit code; 0 for empty text.
std::int32_t Reference(const gdiplus::PropertyItem& item) {
  basalt::ZoString text = PropertyItemToString(item);
  text.ToUpper();
  // Codes from 0x80 up come out negative, which is why the latitude and longitude texts mask with
  // 0xFF before they compare.
  return text.empty() ? 0 : static_cast<std::int8_t>(text[0]);
}

}  // namespace

basalt::ZoString PropertyItemToString(const gdiplus::PropertyItem& item) {
  switch (item.type) {
    case gdiplus::PropertyTagTypeASCII: {
      if (item.value == nullptr) return basalt::ZoString();
      const auto* text = static_cast<const char*>(item.value);
      // strnlen stops at the item's length, so a text without a terminating zero is not read past
      // its end.
      return basalt::ZoString(std::string(text, strnlen(text, item.length)));
    }
    case gdiplus::PropertyTagTypeShort:
      // Component gives 0 both for a stored 0 and for a value that is too short; the length test
      // keeps them apart as "0" and empty text.
      return item.length >= 2 ? basalt::ZoString(static_cast<std::uint32_t>(Component(item, 0, 2)))
                              : basalt::ZoString();
    case gdiplus::PropertyTagTypeLong:
      return item.length >= 4 ? basalt::ZoString(static_cast<std::uint32_t>(Component(item, 0, 4)))
                              : basalt::ZoString();
    default:
      return basalt::ZoString();
  }
}

std::int32_t PropertyItemToInt(const gdiplus::PropertyItem& item) {
  switch (item.type) {
    case gdiplus::PropertyTagTypeASCII: {
      // Out-of-range texts saturate, as the platform's conversion does.
      const long value = std::strtol(PropertyItemToString(item).c_str(), nullptr, 10);
      // Matters where long has 64 bits: "3000000000" becomes 2147483647 instead of wrapping. Text
      // that does not start with a number gives 0.
      return static_cast<std::int32_t>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
    }
    case gdiplus::PropertyTagTypeShort:
      return static_cast<std::int32_t>(Component(item, 0, 2));
    case gdiplus::PropertyTagTypeLong:
      // Values from 2^31 up turn negative: 4294967295 becomes -1.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(Component(item, 0, 4)));
    default:
      return 0;
  }
}

float PropertyItemToFloat(const gdiplus::PropertyItem& item, std::int32_t n) {
  // A negative n becomes an index so large that the length check for rationals fails, giving 0;
  // the other types ignore the index.
  const std::uint64_t index = n < 0 ? UINT32_MAX : static_cast<std::uint64_t>(n);
  switch (item.type) {
    case gdiplus::PropertyTagTypeASCII:
      return static_cast<float>(std::strtod(PropertyItemToString(item).c_str(), nullptr));
    case gdiplus::PropertyTagTypeShort:
      return static_cast<float>(Component(item, 0, 2));
    case gdiplus::PropertyTagTypeLong:
      return static_cast<float>(Component(item, 0, 4));
    case gdiplus::PropertyTagTypeRational:
    case gdiplus::PropertyTagTypeSRational: {
      // A rational takes 8 bytes, so n = 2 needs a length of at least 24.
      if ((index + 1) * 8 > item.length) return 0.0f;
      // The index counts 4-byte halves here: n = 1 reads halves 2 and 3, that is bytes 8 to 15.
      const auto numerator = static_cast<std::uint32_t>(Component(item, 2 * index, 4));
      const auto denominator = static_cast<std::uint32_t>(Component(item, 2 * index + 1, 4));
      if (item.type == gdiplus::PropertyTagTypeRational) {
        // A denominator of 0 yields infinity, or NaN for 0/0, so users of the fields can meet
        // both.
        return static_cast<float>(numerator) / static_cast<float>(denominator);
      }
      // The same 32 bits taken as signed: 0xFFFFFFFF over 3 is -1/3.
      return static_cast<float>(static_cast<std::int32_t>(numerator)) /
             static_cast<float>(static_cast<std::int32_t>(denominator));
    }
    default:
      return 0.0f;
  }
}

basalt::ZoWideString PropertyItemToWideString(const gdiplus::PropertyItem& item) {
  return basalt::Utf16LittleEndianText(Bytes(item), item.length);
}

void ZoEXIFProperties::ReadPropertyItems(gdiplus::Image& image) {
  std::uint32_t size = 0, count = 0;
  gdiplus::Status status = gdiplus::GetPropertySize(&image, &size, &count);
  // A failure is recorded on the image and ends the reading before any field has been changed.
  if (status != gdiplus::Ok) return gdiplus::RecordStatus(&image, status);
  // Leaves before malloc(0), which may return null and would then be recorded as out of memory.
  if (count == 0) return;
  // The block holds the item array and also the values its items point to, so size exceeds count
  // items and the block must live until the loop is done.
  const std::unique_ptr<void, decltype(&std::free)> buffer(std::malloc(size), &std::free);
  if (!buffer) return gdiplus::RecordStatus(&image, gdiplus::OutOfMemory);
  auto* items = static_cast<gdiplus::PropertyItem*>(buffer.get());
  status = gdiplus::GetAllPropertyItems(&image, size, count, items);
  if (status != gdiplus::Ok) return gdiplus::RecordStatus(&image, status);
  for (std::uint32_t i = 0; i < count; ++i) FromPropertyItem(items[i]);
}

void ZoEXIFProperties::FromPropertyItem(const gdiplus::PropertyItem& item) {
  switch (item.id) {
    case 0x0001:
      LatitudeRef = Reference(item);
      break;
    case 0x0002:
      // Degrees, minutes and seconds; a rational item with fewer components leaves 0 in the rest.
      for (std::int32_t i = 0; i < 3; ++i) Latitude[i] = PropertyItemToFloat(item, i);
      break;
    case 0x0003:
      LongitudeRef = Reference(item);
      break;
    case 0x0004:
      for (std::int32_t i = 0; i < 3; ++i) Longitude[i] = PropertyItemToFloat(item, i);
      break;
    case 0x0005:
      // Reads the first byte whatever the item's type, and folds every non-zero value to 1.
      BelowSeaLevel = Component(item, 0, 1) != 0 ? 1 : 0;
      break;
    case 0x0006:
      Altitude = PropertyItemToFloat(item, 0);
      break;
    case 0x010E:
      // Yields to a title already present, while 0x9C9B below sets its title unconditionally, so a
      // non-empty wide title wins in either order.
      if (Title.empty()) SetTitle(PropertyItemToString(item).c_str());
      break;
    case 0x010F:
      SetCameraMake(PropertyItemToString(item).c_str());
      break;
    case 0x0110:
      SetCameraModel(PropertyItemToString(item).c_str());
      break;
    case 0x0112:
      Orientation = PropertyItemToInt(item);
      break;
    case 0x0132:
    case 0x9003:
      // Both ids go to the same field, so the item order decides which call comes last.
      SetExifDate(TimeTaken, PropertyItemToString(item));
      break;
    case 0x013B:
      SetAuthor(PropertyItemToString(item).c_str());
      break;
    case 0x829A:
      ExposureTime = PropertyItemToFloat(item, 0);
      break;
    case 0x829D:
      ApertureFNumber = PropertyItemToFloat(item, 0);
      break;
    case gdiplus::PropertyTagICCProfile:
      // A greater length would turn negative in the cast, so such a profile is skipped.
      if (item.length <= INT32_MAX) SetICCProfile(item.value, static_cast<std::int32_t>(item.length));
      break;
    case 0x8822:
      ExposureProgram = PropertyItemToInt(item);
      break;
    case 0x8827:
      ISO = PropertyItemToInt(item);
      break;
    case 0x9204:
      ExposureBias = PropertyItemToFloat(item, 0);
      break;
    case 0x9207:
      MeteringMode = PropertyItemToInt(item);
      break;
    case 0x9208:
      LightSource = PropertyItemToInt(item);
      break;
    case 0x9209:
      FlashUsed = PropertyItemToInt(item);
      break;
    case 0x920A:
      FocalLength = PropertyItemToFloat(item, 0);
      break;
    case 0x9C9B:
      SetTitle(PropertyItemToWideString(item).c_str());
      break;
    case 0x9C9C:
      SetComments(PropertyItemToWideString(item).c_str());
      break;
    case 0x9C9D:
      SetAuthor(PropertyItemToWideString(item).c_str());
      break;
    case 0xA001: {
      const std::int32_t space = PropertyItemToInt(item);
      // Everything except 1 and 2 counts as uncalibrated, including the 0 that a too short value
      // reads as.
      ColourSpace = space == 1   ? COLOUR_SPACE_SRGB
                    : space == 2 ? COLOUR_SPACE_ADOBE_RGB
                                 : COLOUR_SPACE_UNCALIBRATED;
      break;
    }
    case 0xA402:
      ExposureMode = PropertyItemToInt(item);
      break;
    case 0xA403:
      Whitebalance = PropertyItemToInt(item);
      break;
    case 0xA404:
      DigitalZoomRatio = PropertyItemToFloat(item, 0);
      break;
    case 0xA405:
      FocalLength35mmEquiv = PropertyItemToInt(item);
      break;
    default:
      break;
  }
}

}  // namespace picta
