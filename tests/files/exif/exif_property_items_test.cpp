/*
 * Hand-built metadata items are fed to the free reader functions and to
 * ZoEXIFProperties::FromPropertyItem, and the results are compared with fixed values. Ascii and Le
 * produce the bytes, OwnedItem keeps them, and item() lends a view of them to the code under test.
 * The reader tests call the conversions directly, including on values that are too short. The
 * mapping tests send items through a single record, so each check there depends on which items
 * came before it.
 */
#include <picta/files/exif/exif_property_items.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <picta/image/exif_properties.h>
#include <picta/platform/os/file_time.h>

namespace picta {
namespace {

// An item over bytes that it owns.
struct OwnedItem {
  OwnedItem(std::uint32_t i, std::uint16_t t, std::vector<std::uint8_t> b)
      : id(i), type(t), bytes(std::move(b)) {}

  std::uint32_t id;
  std::uint16_t type;
  std::vector<std::uint8_t> bytes;

  // The returned item borrows the bytes, so it is usable only while this OwnedItem lives and its
  // vector is unchanged. The temporaries in the tests are fine because the owner is a named local.
  gdiplus::PropertyItem item() const {
    gdiplus::PropertyItem i;
    i.id = id;
    i.type = type;
    i.length = static_cast<std::uint32_t>(bytes.size());
    // An empty value becomes a null pointer with length 0, so the tests with {} also check that
    // the readers look at the length before the pointer. The cast is needed because data() is
    // const here and value does not point to const.
    i.value = bytes.empty() ? nullptr : const_cast<std::uint8_t*>(bytes.data());
    return i;
  }
};

// The closing zero counts towards the length: "n" gives two bytes, and "" gives one zero byte
// rather than an empty value.
std::vector<std::uint8_t> Ascii(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// The values one after another in the machine's (little-endian) order.
template <class... T>
std::vector<std::uint8_t> Le(T... values) {
  // The size follows from the argument types, so callers must spell them out: two std::uint16_t
  // give 4 bytes, while 3u and 2u give 8.
  std::vector<std::uint8_t> bytes((sizeof(T) + ... + 0));
  // The comma fold below runs from left to right, so this offset places the values in argument
  // order.
  std::size_t at = 0;
  ((std::memcpy(bytes.data() + at, &values, sizeof values), at += sizeof values), ...);
  return bytes;
}

using gdiplus::PropertyTagTypeASCII;
using gdiplus::PropertyTagTypeByte;
using gdiplus::PropertyTagTypeLong;
using gdiplus::PropertyTagTypeRational;
using gdiplus::PropertyTagTypeShort;
using gdiplus::PropertyTagTypeSRational;
using gdiplus::PropertyTagTypeUndefined;

TEST(PropertyItemReaders, ReadEachTypeAsTheTableSays) {
  // Text keeps its leading spaces as a string, but the number readers skip them and stop at the
  // first character that does not fit: -42 at the point, -42.5 at the x. Index 2 has no effect on
  // text.
  const OwnedItem ascii(1, PropertyTagTypeASCII, Ascii("  -42.5x"));
  EXPECT_EQ(std::string(PropertyItemToString(ascii.item())), "  -42.5x");
  EXPECT_EQ(PropertyItemToInt(ascii.item()), -42);
  EXPECT_FLOAT_EQ(PropertyItemToFloat(ascii.item(), 2), -42.5f);

  // No zero byte: the text ends with the value.
  const OwnedItem unterminated(1, PropertyTagTypeASCII, {'a', 'b'});
  EXPECT_EQ(std::string(PropertyItemToString(unterminated.item())), "ab");

  // Shorts are unsigned, and only the first one is read. Index 1 still gives 65535, not the 7
  // stored second.
  const OwnedItem shorts(1, PropertyTagTypeShort, Le(std::uint16_t{65535}, std::uint16_t{7}));
  EXPECT_EQ(std::string(PropertyItemToString(shorts.item())), "65535");
  EXPECT_EQ(PropertyItemToInt(shorts.item()), 65535);
  EXPECT_FLOAT_EQ(PropertyItemToFloat(shorts.item(), 1), 65535.0f);

  // The same four bytes read as 4294967295 in text and float but wrap to -1 as a signed int.
  const OwnedItem longs(1, PropertyTagTypeLong, Le(std::uint32_t{0xFFFFFFFF}));
  EXPECT_EQ(std::string(PropertyItemToString(longs.item())), "4294967295");
  EXPECT_EQ(PropertyItemToInt(longs.item()), -1);
  EXPECT_FLOAT_EQ(PropertyItemToFloat(longs.item(), 0), 4294967295.0f);

  // Four pairs of numerator and denominator, 8 bytes each, chosen by the index: 3/2, 4294967295/1,
  // 1/0 and 0/0. A zero denominator is divided as it stands, giving infinity or NaN, while an
  // index past the last pair gives 0.
  const OwnedItem rationals(1, PropertyTagTypeRational, Le(3u, 2u, 0xFFFFFFFFu, 1u, 1u, 0u, 0u, 0u));
  EXPECT_FLOAT_EQ(PropertyItemToFloat(rationals.item(), 0), 1.5f);
  EXPECT_FLOAT_EQ(PropertyItemToFloat(rationals.item(), 1), 4294967295.0f);
  EXPECT_TRUE(std::isinf(PropertyItemToFloat(rationals.item(), 2)));
  EXPECT_TRUE(std::isnan(PropertyItemToFloat(rationals.item(), 3)));
  EXPECT_EQ(PropertyItemToFloat(rationals.item(), 4), 0.0f);  // past the value
  EXPECT_EQ(PropertyItemToInt(rationals.item()), 0);
  EXPECT_TRUE(PropertyItemToString(rationals.item()).empty());

  // The sign must survive: read as unsigned, the numerator -2 would be 4294967294.
  const OwnedItem signedRational(1, PropertyTagTypeSRational, Le(-2, 3));
  EXPECT_FLOAT_EQ(PropertyItemToFloat(signedRational.item(), 0), -0.6666667f);

  const OwnedItem bytes(1, PropertyTagTypeByte, {5, 6});
  EXPECT_TRUE(PropertyItemToString(bytes.item()).empty());
  EXPECT_EQ(PropertyItemToInt(bytes.item()), 0);
  EXPECT_EQ(PropertyItemToFloat(bytes.item(), 0), 0.0f);
}

TEST(PropertyItemReaders, ShortValuesReadNothingPastTheirEnd) {
  const OwnedItem emptyShort(1, PropertyTagTypeShort, {});
  EXPECT_EQ(PropertyItemToInt(emptyShort.item()), 0);
  EXPECT_TRUE(PropertyItemToString(emptyShort.item()).empty());
  // A long needs four bytes; with one, the result is 0 and not the 9 that is there.
  const OwnedItem oneByteLong(1, PropertyTagTypeLong, {9});
  EXPECT_EQ(PropertyItemToInt(oneByteLong.item()), 0);
  // Latitude takes three rationals but these 16 bytes hold two, so the third element must be 0
  // instead of whatever follows the value.
  const OwnedItem twoRationals(2, PropertyTagTypeRational, Le(1u, 1u, 2u, 1u));
  ZoEXIFProperties record;
  record.FromPropertyItem(twoRationals.item());
  EXPECT_EQ(record.Latitude[0], 1.0f);
  EXPECT_EQ(record.Latitude[1], 2.0f);
  EXPECT_EQ(record.Latitude[2], 0.0f);
  const OwnedItem emptyIcc(gdiplus::PropertyTagICCProfile, PropertyTagTypeUndefined, {});
  record.FromPropertyItem(emptyIcc.item());
  EXPECT_EQ(record.ICCProfileSize, 0);
}

TEST(PropertyItemReaders, WideTextIsLittleEndianUpToItsFirstZero) {
  // Five bytes make two whole UTF-16 units; the odd last byte is dropped.
  const OwnedItem odd(0x9C9B, PropertyTagTypeByte, {'H', 0, 'i', 0, 0x41});
  EXPECT_EQ(std::u16string(PropertyItemToWideString(odd.item())), u"Hi");
  // The second unit is zero and ends the text, so the x behind it is not returned.
  const OwnedItem stop(0x9C9B, PropertyTagTypeUndefined, {0xE9, 0, 0, 0, 'x', 0});
  EXPECT_EQ(std::u16string(PropertyItemToWideString(stop.item())), u"\u00E9");
}

TEST(PropertyMapping, MapsEachKnownTagAndIgnoresOthers) {
  ZoEXIFProperties record;
  const std::vector<OwnedItem> items = {
      {0x0001, PropertyTagTypeASCII, Ascii("n")},
      {0x0003, PropertyTagTypeASCII, Ascii("")},
      {0x0005, PropertyTagTypeByte, {1}},
      {0x0006, PropertyTagTypeRational, Le(1234u, 10u)},
      {0x010F, PropertyTagTypeASCII, Ascii(" Make ")},
      {0x0112, PropertyTagTypeShort, Le(std::uint16_t{6})},
      {0x829A, PropertyTagTypeRational, Le(1u, 250u)},
      {0x8827, PropertyTagTypeShort, Le(std::uint16_t{400})},
      {0x9204, PropertyTagTypeSRational, Le(-2, 3)},
      {0xA001, PropertyTagTypeShort, Le(std::uint16_t{2})},
      {0xA403, PropertyTagTypeShort, Le(std::uint16_t{1})},
      {0xA405, PropertyTagTypeShort, Le(std::uint16_t{75})},
      {0x0100, PropertyTagTypeLong, Le(640u)},  // ImageWidth: not mapped
      {0xBEEF, PropertyTagTypeASCII, Ascii("unknown")},
  };
  for (const OwnedItem& i : items) record.FromPropertyItem(i.item());
  // The reference letter is stored in upper case, and the empty text of tag 0x0003 gives 0.
  EXPECT_EQ(record.LatitudeRef, 'N');
  EXPECT_EQ(record.LongitudeRef, 0);
  EXPECT_EQ(record.BelowSeaLevel, 1);
  EXPECT_FLOAT_EQ(record.Altitude, 123.4f);
  EXPECT_EQ(std::string(record.CameraMake), " Make ");
  EXPECT_EQ(record.Orientation, 6);
  EXPECT_FLOAT_EQ(record.ExposureTime, 0.004f);
  EXPECT_EQ(record.ISO, 400);
  EXPECT_EQ(record.ExposureBias, -0.6666667f);
  EXPECT_EQ(record.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_ADOBE_RGB);
  EXPECT_EQ(record.Whitebalance, 1);
  EXPECT_EQ(record.FocalLength35mmEquiv, 75);
  // The item for tag 0x0100 carried 640, so -1 shows that it was ignored.
  EXPECT_EQ(record.Width, -1);

  // The same record is used again: a later item replaces what an earlier one set, here the colour
  // space and then BelowSeaLevel, which goes from 1 back to 0.
  const OwnedItem uncalibrated(0xA001, PropertyTagTypeShort, Le(std::uint16_t{0xFFFF}));
  record.FromPropertyItem(uncalibrated.item());
  EXPECT_EQ(record.ColourSpace, ZoEXIFProperties::COLOUR_SPACE_UNCALIBRATED);
  const OwnedItem aboveSea(0x0005, PropertyTagTypeByte, {0});
  record.FromPropertyItem(aboveSea.item());
  EXPECT_EQ(record.BelowSeaLevel, 0);
}

// The order of the three calls matters. The description fills the empty title, trimmed of its
// spaces and tab; the 0x9C9B title replaces it although it is not empty; the description then
// comes again and must change nothing.
TEST(PropertyMapping, DescriptionOnlyWhileTheTitleIsEmpty) {
  ZoEXIFProperties record;
  const OwnedItem description(0x010E, PropertyTagTypeASCII, Ascii("  Described\t"));
  const OwnedItem xpTitle(0x9C9B, PropertyTagTypeByte, {'X', 0, 'P', 0, 0, 0});
  record.FromPropertyItem(description.item());
  EXPECT_EQ(std::u16string(record.Title), u"Described");
  record.FromPropertyItem(xpTitle.item());
  EXPECT_EQ(std::u16string(record.Title), u"XP");
  record.FromPropertyItem(description.item());
  EXPECT_EQ(std::u16string(record.Title), u"XP");
}

TEST(PropertyMapping, DatesOfNineteenCharactersOrMore) {
  ZoEXIFProperties record;
  const OwnedItem taken(0x0132, PropertyTagTypeASCII, Ascii("2010:05:16 14:03:22"));
  // Separators are not compared: dashes and a T are accepted where the first date has colons and a
  // space.
  const OwnedItem original(0x9003, PropertyTagTypeASCII, Ascii("2011-06-17T15:04:23"));
  // The right length but no such day, as February 2011 has 28 days.
  const OwnedItem invalid(0x9003, PropertyTagTypeASCII, Ascii("2011:02:30 15:04:23"));
  // Without seconds the text has 16 characters, fewer than the 19 needed.
  const OwnedItem shortText(0x9003, PropertyTagTypeASCII, Ascii("2011:06:17 15:04"));
  record.FromPropertyItem(taken.item());
  EXPECT_EQ(record.TimeTaken, *os::FileTimeFromCalendar({2010, 5, 16, 14, 3, 22, 0}));
  const std::uint64_t later = *os::FileTimeFromCalendar({2011, 6, 17, 15, 4, 23, 0});
  record.FromPropertyItem(original.item());
  EXPECT_EQ(record.TimeTaken, later);
  // Neither a date that does not exist nor a short one may clear or change the time already
  // stored.
  record.FromPropertyItem(invalid.item());
  record.FromPropertyItem(shortText.item());
  EXPECT_EQ(record.TimeTaken, later);
}

TEST(PropertyMapping, IccProfileIsCopied) {
  ZoEXIFProperties record;
  const OwnedItem first(gdiplus::PropertyTagICCProfile, PropertyTagTypeUndefined, {1, 2, 3});
  const OwnedItem second(gdiplus::PropertyTagICCProfile, PropertyTagTypeUndefined, {9, 8});
  record.FromPropertyItem(first.item());
  record.FromPropertyItem(second.item());
  // An assertion that stops the test, because the lines below index the profile and need both
  // bytes to exist. The second profile replaces the first, so the size is 2, not 3 or 5.
  ASSERT_EQ(record.ICCProfileSize, 2);
  EXPECT_NE(record.ICCProfile, second.bytes.data());
  EXPECT_EQ(record.ICCProfile[0], 9);
  EXPECT_EQ(record.ICCProfile[1], 8);
}

}  // namespace
}  // namespace picta
