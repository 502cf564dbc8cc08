#include <picta/platform/gdiplus/exif_properties.h>
#include <picta/platform/gdiplus/exiv2_setup.h>

#include <exiv2/exiv2.hpp>

#include <array>
#include <string_view>

namespace gdiplus::detail {
namespace {

constexpr std::array<std::string_view, 3> kGroups = {"Image", "Photo", "GPSInfo"};

// ExifTag, GPSTag, InteroperabilityTag and MakerNote: offsets into a file that the items no
// longer describe, and the maker's private block.
bool Dropped(std::uint16_t tag) {
  return tag == 0x8769 || tag == 0x8825 || tag == 0xA005 || tag == 0x927C;
}

bool IsTiffType(Exiv2::TypeId type) {
  return type >= Exiv2::unsignedByte && type <= Exiv2::tiffDouble;
}

}  // namespace

std::vector<Property> ReadExifProperties(std::span<const std::uint8_t> file) {
  std::vector<Property> properties;
  try {
    SetUpExiv2();
    // From memory: no file name reaches Exiv2, which would read "-" as standard input.
    auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    if (image.get() == nullptr) return {};
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    for (std::string_view group : kGroups) {
      for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.groupName() != group || Dropped(datum.tag()) || !IsTiffType(datum.typeId())) {
          continue;
        }
        Property property;
        property.id = datum.tag();
        property.type = static_cast<std::uint16_t>(datum.typeId());
        const long size = datum.size();
        if (size < 0) continue;
        property.value.resize(static_cast<std::size_t>(size));
        if (size > 0) datum.copy(property.value.data(), Exiv2::littleEndian);
        properties.push_back(std::move(property));
      }
    }
  } catch (...) {
    return {};
  }
  return properties;
}

}  // namespace gdiplus::detail
