// Property items, thumbnails and colour management of the decoder layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <picta/platform/gdiplus/decoded_image.h>
#include "support/decoder_fixtures.h"

namespace picta::test {
namespace {

// A copy of one property item that stays valid after the layer's buffer and image are gone.
struct Item {
  std::uint32_t id;
  std::uint16_t type;
  std::vector<std::uint8_t> value;
};

// Reads a file's property items as a caller of the layer has to: ask for the total size and the
// count, get all items into one buffer of that size, then follow each record's pointer to its
// value. Along the way it checks that a size that is not exact is refused and that values stay
// inside the buffer.
std::vector<Item> ItemsOf(const std::string& file) {
  StartDecoder();
  gdiplus::Image* image = nullptr;
  EXPECT_EQ(gdiplus::CreateBitmapFromFile(DataPath(file).c_str(), &image), gdiplus::Ok);
  std::vector<Item> items;
  // EXPECT_EQ does not end the function, so a failed open must return here before the image is
  // used.
  if (image == nullptr) return items;
  std::uint32_t size = 0, count = 0;
  EXPECT_EQ(gdiplus::GetPropertySize(image, &size, &count), gdiplus::Ok);
  // One byte more than needed, so the refused call with size + 1 still describes real memory, and
  // the buffer is not empty when a file has no items.
  std::vector<std::uint8_t> buffer(size + 1);
  auto* all = reinterpret_cast<gdiplus::PropertyItem*>(buffer.data());
  EXPECT_EQ(gdiplus::GetAllPropertyItems(image, size + 1, count, all), gdiplus::InvalidParameter);
  EXPECT_EQ(gdiplus::GetAllPropertyItems(image, size, count, all), gdiplus::Ok);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* value = static_cast<const std::uint8_t*>(all[i].value);
    if (all[i].length > 0) {
      // Values lie in the caller's buffer, after the records.
      EXPECT_GE(value, buffer.data() + count * sizeof(gdiplus::PropertyItem));
      EXPECT_LE(value + all[i].length, buffer.data() + size);
    }
    items.push_back({all[i].id, all[i].type, std::vector<std::uint8_t>(value, value + all[i].length)});
  }
  gdiplus::DisposeImage(image);
  return items;
}

std::vector<std::uint32_t> Ids(const std::vector<Item>& items) {
  std::vector<std::uint32_t> ids;
  for (const Item& item : items) ids.push_back(item.id);
  return ids;
}

// The bytes of a rational value, numerator before denominator; they are little-endian when the
// machine is.
std::vector<std::uint8_t> Le32(std::int32_t a, std::int32_t b) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &a, 4);
  std::memcpy(bytes.data() + 4, &b, 4);
  return bytes;
}

TEST(GdiplusProperties, FirstIfdThenExifThenGpsWithoutThumbnailInteropOrOffsets) {
  const std::vector<Item> items = ItemsOf("exif_tags.jpg");
  const std::vector<std::uint32_t> expected = {
      // IFD0, in the file's order
      0x010E, 0x010F, 0x0110, 0x0112, 0x0132, 0x013B, 0x9C9B, 0x9C9C,
      // Exif IFD
      0x829A, 0x829D, 0x8822, 0x8827, 0x9003, 0x9204, 0x9207, 0x9208, 0x9209, 0x920A, 0xA001,
      0xA402, 0xA403, 0xA404, 0xA405,
      // GPS IFD
      0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006};
  // The order counts as well as the set, because the checks below pick items by position: 0 to 7
  // come from IFD0, 8 to 22 from the Exif IFD and 23 onward from the GPS IFD.
  EXPECT_EQ(Ids(items), expected);
  // The thumbnail's orientation 3 and the interoperability index "R98" are not among them.
  EXPECT_EQ(items[3].value, (std::vector<std::uint8_t>{6, 0}));
  EXPECT_EQ(items[23].value, (std::vector<std::uint8_t>{'n', 0}));
  EXPECT_EQ(items[13].type, gdiplus::PropertyTagTypeSRational);
  EXPECT_EQ(items[13].value, Le32(-2, 3));
}

TEST(GdiplusProperties, BigEndianExifComesOutLittleEndian) {
  const std::vector<Item> items = ItemsOf("exif_big_endian.jpg");
  ASSERT_EQ(Ids(items), (std::vector<std::uint32_t>{0x010F, 0x0112, 0x829A, 0x8827, 0x9204, 0x0005, 0x0006}));
  // A 16-bit 8 is stored as 0, 8 in a big-endian file and must come out as 8, 0. In the rationals
  // both halves are swapped separately.
  EXPECT_EQ(items[1].value, (std::vector<std::uint8_t>{8, 0}));
  EXPECT_EQ(items[2].value, Le32(1, 60));
  EXPECT_EQ(items[3].value, (std::vector<std::uint8_t>{200, 0}));
  EXPECT_EQ(items[4].value, Le32(-2, 3));
  EXPECT_EQ(items[6].value, Le32(5, 2));
}

TEST(GdiplusProperties, IccProfileAssembledFromItsChunks) {
  const std::vector<std::uint8_t> profile = ReadBytes(DataPath("wide_gamut.icc"));
  for (const char* file : {"wide_gamut_profile.jpg", "wide_gamut_two_chunks.jpg"}) {
    const std::vector<Item> items = ItemsOf(file);
    ASSERT_EQ(items.size(), 1u) << file;
    EXPECT_EQ(items[0].id, gdiplus::PropertyTagICCProfile);
    // Both files must give the exact bytes of the separate profile, however it was split.
    EXPECT_EQ(items[0].value, profile) << file;
  }
}

TEST(GdiplusProperties, FilesWithoutExifHaveNoItems) {
  for (const char* file : {"photo.jpg", "rgba_4x2.png", "transparent.gif", "bgr24.bmp"}) {
    EXPECT_TRUE(ItemsOf(file).empty()) << file;
  }
}

TEST(GdiplusColourManagement, EmbeddedProfileChangesPixelsOnlyWhenAsked) {
  const Decoded plain = DecodeWithLayer(DataPath("wide_gamut_profile.jpg"), false);
  const Decoded managed = DecodeWithLayer(DataPath("wide_gamut_profile.jpg"), true);
  ASSERT_EQ(plain.status, gdiplus::Ok);
  ASSERT_EQ(managed.status, gdiplus::Ok);
  // Pixels are B, G, R, A, so index 2 is red and index 1 is green.
  const std::vector<int> p = plain.At(8, 8), m = managed.At(8, 8);
  // Stored as 40, 200, 60 in a space with a wider green: in sRGB the green is purer still.
  EXPECT_NEAR(p[2], 40, 3);
  EXPECT_NEAR(p[1], 200, 3);
  // Red must fall by more than 10, well beyond the tolerance of 3 allowed for the JPEG itself.
  EXPECT_LT(m[2], p[2] - 10);
  EXPECT_GT(m[1], p[1]);
  EXPECT_EQ(m[3], 255);
  // Without a profile both roads give the same pixels.
  EXPECT_EQ(DecodeWithLayer(DataPath("photo.jpg"), true).bgra,
            DecodeWithLayer(DataPath("photo.jpg"), false).bgra);
}

TEST(GdiplusThumbnail, HasExactlyTheSizeAsked) {
  StartDecoder();
  gdiplus::Image* image = nullptr;
  ASSERT_EQ(gdiplus::CreateBitmapFromFile(DataPath("size_1000x3.png").c_str(), &image), gdiplus::Ok);
  // The sizes shrink and enlarge the 1000 x 3 source. 2000 x 7 does not keep its proportions,
  // which would give 6 rows, yet must be met exactly.
  for (const auto& [w, h] : {std::pair{252u, 1u}, {1u, 1u}, {2000u, 7u}}) {
    gdiplus::Image* thumbnail = nullptr;
    ASSERT_EQ(gdiplus::GetImageThumbnail(image, w, h, &thumbnail), gdiplus::Ok);
    // The size and count start at 1, so the zero expected below has to be written by the call.
    std::uint32_t width = 0, height = 0, size = 1, count = 1;
    gdiplus::GetImageWidth(thumbnail, &width);
    gdiplus::GetImageHeight(thumbnail, &height);
    gdiplus::GetPropertySize(thumbnail, &size, &count);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(count, 0u);
    // A thumbnail is an image of its own and is disposed of apart from its source.
    gdiplus::DisposeImage(thumbnail);
  }
  gdiplus::Image* none = nullptr;
  EXPECT_EQ(gdiplus::GetImageThumbnail(image, 0, 5, &none), gdiplus::InvalidParameter);
  EXPECT_EQ(none, nullptr);
  gdiplus::DisposeImage(image);
}

// Builds an image from tightly packed rows; bgra must hold no more than width * height * 4 bytes,
// since all of it is copied.
gdiplus::detail::DecodedImage Pixels(std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::uint8_t>& bgra) {
  gdiplus::detail::DecodedImage image;
  EXPECT_TRUE(gdiplus::detail::AllocatePixels(image, width, height));
  std::memcpy(image.pixels.get(), bgra.data(), bgra.size());
  return image;
}

TEST(GdiplusThumbnail, AveragesAreasWeightedByAlpha) {
  using gdiplus::detail::ScaleImage;
  // Opaque red beside transparent green: the colour stays red, the alpha halves.
  const auto pair = Pixels(2, 1, {0, 0, 255, 255, 0, 255, 0, 0});
  gdiplus::detail::DecodedImage one;
  // Green has alpha 0 and so no weight in the colour, while the alpha is the plain mean: 255 / 2 =
  // 127.5, rounded to 128.
  ASSERT_TRUE(ScaleImage(pair, 1, 1, one));
  EXPECT_EQ(std::vector<std::uint8_t>(one.pixels.get(), one.pixels.get() + 4),
            (std::vector<std::uint8_t>{0, 0, 255, 128}));
  // Three columns into two: each target covers one and a half sources.
  const auto three = Pixels(3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255});
  gdiplus::detail::DecodedImage two;
  // The left target takes column 0 whole and half of column 1: (0 + 45) / 1.5 = 30. The right one
  // takes the other half and column 2: (45 + 180) / 1.5 = 150.
  ASSERT_TRUE(ScaleImage(three, 2, 1, two));
  EXPECT_EQ(two.pixels[0], 30);
  EXPECT_EQ(two.pixels[4], 150);
  // Enlarging repeats pixels.
  gdiplus::detail::DecodedImage wide;
  // Each source column fills two targets, so target column 2 shows source column 1. The only
  // source row is used twice, so column 5 of the second row shows source column 2.
  ASSERT_TRUE(ScaleImage(three, 6, 2, wide));
  EXPECT_EQ(wide.pixels[4 * 2], 90);
  EXPECT_EQ(wide.pixels[4 * (6 + 5)], 180);
}

}  // namespace
}  // namespace picta::test
