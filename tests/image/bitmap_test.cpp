/*
 * Checks that a ZoBitmap's layout, memory and metadata stay consistent as it is created, copied,
 * moved and destroyed. Two tables drive the creation tests: one pairs each request with the
 * descriptor and byte count it must give, the other lists requests that must fail and leave the
 * bitmap empty. A subset of the refusals is also offered to a bitmap that already holds pixels,
 * where failure must change nothing. The copy and lifecycle tests share one palettised bitmap
 * whose settings differ from their defaults, so a value that is lost or left behind shows up. The
 * last test covers the ownership of ICC profile bytes.
 */
#include <picta/image/bitmap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <picta/core/core_allocator.h>
#include "support/recording_debugger.h"

namespace {

using picta::ZoBitmap;
// Passed for a channel mask, this leaves the choice to the format: with 16-bit RGBA it yields
// 0x7C00, 0x3E0, 0x1F and 0x8000.
constexpr std::uint32_t D = ZoBitmap::kDefaultMask;

// One request to Create, followed by what the bitmap must report afterwards. The four-element
// arrays run red, green, blue, alpha.
struct CreateCase {
  const char* name;
  ZoBitmap::ZoPixelFormat format;
  std::int32_t bits;
  std::int32_t width, height;
  std::uint32_t masks[4];
  // expected
  std::int32_t bits_out;
  // For RGBA these are bit masks; for HDR they are channel positions from 0 to 3, so {2, 1, 0, 3}
  // puts blue first.
  std::uint32_t masks_out[4];
  // Position of the mask's lowest set bit, and 0 for an empty mask: 0x7E0 starts at bit 5.
  std::int32_t shifts[4];
  // Bits by which the channel falls short of 8. 0x7E0 has a run of 6 bits and so loses 2; an empty
  // mask loses 8.
  std::int32_t losses[4];
  bool standard;
  bool alpha;
  // Width x height x bits / 8 for the whole picture: 100 x 100 DXT1 at 4 bits a pixel takes 5000.
  std::int64_t bytes;
};

// The rows also fix some less obvious rules. Default masks in 24 bits leave alpha empty, as red,
// green and blue fill the pixel. In 0x0F0F the run at bits 0 to 3 sets shift 0 and loss 4, and the
// run at bits 8 to 11 adds nothing. DXT1 ignores both the 32 bits and the red mask it is given. An
// area of 0 x 0 is a valid bitmap of 0 bytes, not a refusal.
const CreateCase kCreateCases[] = {
    {"rgba32", ZoBitmap::PIXEL_FORMAT_RGBA, -1, 10, 10, {D, D, D, D}, 32,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {16, 8, 0, 24}, {0, 0, 0, 0}, true, true, 400},
    {"rgba16", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 3, 2, {D, D, D, D}, 16,
     {0x7C00, 0x3E0, 0x1F, 0x8000}, {10, 5, 0, 15}, {3, 3, 3, 7}, false, true, 12},
    {"rgba24", ZoBitmap::PIXEL_FORMAT_RGBA, 24, 10, 1, {D, D, D, D}, 24,
     {0xFF0000, 0xFF00, 0xFF, 0}, {16, 8, 0, 0}, {0, 0, 0, 8}, false, false, 30},
    {"rgb565 gap mask", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 2, 2, {0xF800, 0x7E0, 0x1F, 0}, 16,
     {0xF800, 0x7E0, 0x1F, 0}, {11, 5, 0, 0}, {3, 2, 3, 8}, false, false, 8},
    {"only lowest run counts", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 1, 1, {0x0F0F, 0, 0, 0}, 16,
     {0x0F0F, 0, 0, 0}, {0, 0, 0, 0}, {4, 8, 8, 8}, false, false, 2},
    {"hdr64", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, -1, 2, 2, {D, D, D, D}, 64, {0, 1, 2, 3},
     {0, 0, 0, 0}, {8, 8, 8, 8}, false, true, 32},
    {"hdr128 standard", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 2, 2, {2, 1, 0, 3}, 128,
     {2, 1, 0, 3}, {0, 0, 0, 0}, {8, 8, 8, 8}, true, true, 64},
    {"dxt1 ignores bits and masks", ZoBitmap::PIXEL_FORMAT_DXT1, 32, 100, 100, {0xFF, D, D, D},
     4, {0, 0, 0, 0}, {0, 0, 0, 0}, {8, 8, 8, 8}, false, false, 5000},
    {"dxt5", ZoBitmap::PIXEL_FORMAT_DXT5, -1, 100, 100, {D, D, D, D}, 8, {0, 0, 0, 0},
     {0, 0, 0, 0}, {8, 8, 8, 8}, false, false, 10000},
    {"palettised", ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 4, 4, {D, D, D, D}, 8,
     {0, 0, 0, 0}, {0, 0, 0, 0}, {8, 8, 8, 8}, false, false, 16},
    {"empty area", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 0, 0, {D, D, D, D}, 32,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {16, 8, 0, 24}, {0, 0, 0, 0}, true, true, 0},
};

TEST(BitmapCreate, Layouts) {
  for (const CreateCase& c : kCreateCases) {
    SCOPED_TRACE(c.name);
    ZoBitmap b;
    ASSERT_TRUE(b.Create(c.format, c.bits, c.width, c.height, c.masks[0], c.masks[1], c.masks[2],
                         c.masks[3], true));
    const auto& d = b.PixelFormatDescriptor;
    EXPECT_EQ(d.Format, c.format);
    EXPECT_EQ(d.BitsPerPixel, c.bits_out);
    EXPECT_EQ(d.RedMask, c.masks_out[0]);
    EXPECT_EQ(d.GreenMask, c.masks_out[1]);
    EXPECT_EQ(d.BlueMask, c.masks_out[2]);
    EXPECT_EQ(d.AlphaMask, c.masks_out[3]);
    // Shifts and losses are compared for RGBA alone, where masks select bits; the figures in the
    // other rows are not checked.
    if (c.format == ZoBitmap::PIXEL_FORMAT_RGBA) {
      EXPECT_EQ(d.RedShift, c.shifts[0]);
      EXPECT_EQ(d.GreenShift, c.shifts[1]);
      EXPECT_EQ(d.BlueShift, c.shifts[2]);
      EXPECT_EQ(d.AlphaShift, c.shifts[3]);
      EXPECT_EQ(d.RedLoss, c.losses[0]);
      EXPECT_EQ(d.GreenLoss, c.losses[1]);
      EXPECT_EQ(d.BlueLoss, c.losses[2]);
      EXPECT_EQ(d.AlphaLoss, c.losses[3]);
    }
    EXPECT_EQ(d.StandardLayout, c.standard);
    EXPECT_EQ(b.UsesAlpha, c.alpha);
    EXPECT_EQ(b.NumPixelBytes(), c.bytes);
    // An assertion rather than an expectation, because the loop below reads through Pixels.
    ASSERT_TRUE(b.IsValid());
    for (std::int64_t i = 0; i < c.bytes; ++i) ASSERT_EQ(b.Pixels[i], 0) << i;
    // A palette exists exactly when the format is palettised, and its 256 entries start as
    // transparent black.
    EXPECT_EQ(b.Palette != nullptr, c.format == ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED);
    if (b.Palette != nullptr) {
      for (int i = 0; i < 256; ++i) EXPECT_EQ(b.Palette[i], ZoBitmap::ZoRGBA(0, 0, 0, 0));
    }
  }
}

// A request that must be turned down. It has no expected values, since the outcome is the same for
// each row.
struct Refusal {
  const char* name;
  ZoBitmap::ZoPixelFormat format;
  std::int32_t bits;
  std::int32_t width, height;
  std::uint32_t masks[4];
};

// Each row breaks one rule. Sides of -4 and -4 multiply to a harmless 16, so the sign has to be
// checked per side and not on the product. 65536 x 16384 at 4 bytes a pixel is 4 GiB, while two
// sides of 0x7FFFFFFF at 16 bytes come to nearly 2^66, which would wrap in 64 bits. A side of 6 is
// no multiple of the DXT block side of 4.
const Refusal kRefusals[] = {
    {"negative width", ZoBitmap::PIXEL_FORMAT_RGBA, 32, -1, 10, {D, D, D, D}},
    {"two negatives", ZoBitmap::PIXEL_FORMAT_RGBA, 32, -4, -4, {D, D, D, D}},
    {"block over the allocator's largest", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 65536, 16384, {D, D, D, D}},
    {"64-bit product overflow", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 128, 0x7FFFFFFF, 0x7FFFFFFF, {D, D, D, D}},
    {"hdr 32 bits", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 32, 2, 2, {D, D, D, D}},
    {"rgba 12 bits", ZoBitmap::PIXEL_FORMAT_RGBA, 12, 2, 2, {0xF00, 0xF0, 0xF, 0}},
    {"palettised 4 bits", ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, 4, 4, 4, {D, D, D, D}},
    {"dxt1 smaller than a block", ZoBitmap::PIXEL_FORMAT_DXT1, -1, 1, 1, {D, D, D, D}},
    {"dxt5 of 6 x 6", ZoBitmap::PIXEL_FORMAT_DXT5, -1, 6, 6, {D, D, D, D}},
    {"unknown format", ZoBitmap::PIXEL_FORMAT_UNKNOWN, 32, 2, 2, {D, D, D, D}},
};

// Masks that no pixel of the layout can hold; SetChannelMasks refuses them too.
const Refusal kMaskRefusals[] = {
    {"hdr index above 3", ZoBitmap::PIXEL_FORMAT_RGBA_HDR, 64, 2, 2, {0, 1, 2, 4}},
    {"mask run over 8 bits", ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2, {0x1FF, 0, 0, 0}},
    {"mask outside the pixel", ZoBitmap::PIXEL_FORMAT_RGBA, 16, 2, 2, {0xFF0000, 0, 0, 0}},
    {"standard masks in 24 bits", ZoBitmap::PIXEL_FORMAT_RGBA, 24, 2, 2, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
};

TEST(BitmapCreate, RefusesUnsoundLayoutsLeavingAnEmptyBitmap) {
  picta::test::RecordingDebugger sink;
  std::vector<Refusal> all(std::begin(kRefusals), std::end(kRefusals));
  // Here the bad masks go in through Create; BitmapChannelMasks offers the same rows to
  // SetChannelMasks.
  all.insert(all.end(), std::begin(kMaskRefusals), std::end(kMaskRefusals));
  for (const Refusal& r : all) {
    SCOPED_TRACE(r.name);
    ZoBitmap b;
    // The bitmap holds a valid picture first, so the empty state checked below must come from the
    // refusal and not from construction.
    ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 32, 2, 2));
    EXPECT_FALSE(b.Create(r.format, r.bits, r.width, r.height, r.masks[0], r.masks[1], r.masks[2],
                          r.masks[3], true));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.Width, 0);
    EXPECT_EQ(b.Height, 0);
    EXPECT_EQ(b.Palette, nullptr);
    EXPECT_EQ(b.PixelFormatDescriptor.Format, ZoBitmap::PIXEL_FORMAT_UNKNOWN);
  }
}

// Offered to a bitmap of the same layout that already holds pixels, refused masks leave its
// descriptor as it was, so pixel access stays inside the pixel.
TEST(BitmapChannelMasks, RefusedMasksKeepTheDescriptor) {
  for (const Refusal& r : kMaskRefusals) {
    SCOPED_TRACE(r.name);
    ZoBitmap b;
    // Without the row's masks the request is sound, which leaves the masks as the sole reason for
    // the refusal below.
    ASSERT_TRUE(b.Create(r.format, r.bits, r.width, r.height));
    // Create turns this on for the layouts here that have alpha, so a refused call that worked it
    // out again would be noticed.
    b.UsesAlpha = false;
    const ZoBitmap::ZoRGBAHDR colour(0.25f, 0.5f, 0.75f, 1.0f);
    b.PixelHDR(1, 1, colour);
    // Keeps what the colour reads back as under the good descriptor, rounding included, so that no
    // exact value has to be spelled out for each layout.
    const ZoBitmap::ZoRGBA before = b.Pixel(1, 1);
    // A copy, to be held against the live descriptor that the reference below follows.
    const ZoBitmap::ZoPixelFormatDescriptor d = b.PixelFormatDescriptor;
    EXPECT_FALSE(b.SetChannelMasks(r.masks[0], r.masks[1], r.masks[2], r.masks[3]));
    const ZoBitmap::ZoPixelFormatDescriptor& now = b.PixelFormatDescriptor;
    EXPECT_EQ(now.Format, d.Format);
    EXPECT_EQ(now.BitsPerPixel, d.BitsPerPixel);
    EXPECT_EQ(now.StandardLayout, d.StandardLayout);
    // Gathered into arrays of one type, the fields can be compared in one go without touching any
    // padding between them.
    const std::uint32_t masks[] = {d.RedMask, d.GreenMask, d.BlueMask, d.AlphaMask};
    const std::uint32_t masksNow[] = {now.RedMask, now.GreenMask, now.BlueMask, now.AlphaMask};
    const std::int32_t shifts[] = {d.RedShift, d.GreenShift, d.BlueShift, d.AlphaShift,
                                   d.RedLoss,  d.GreenLoss,  d.BlueLoss,  d.AlphaLoss};
    const std::int32_t shiftsNow[] = {now.RedShift, now.GreenShift, now.BlueShift,
                                      now.AlphaShift, now.RedLoss, now.GreenLoss,
                                      now.BlueLoss, now.AlphaLoss};
    EXPECT_EQ(std::memcmp(masks, masksNow, sizeof masks), 0);
    EXPECT_EQ(std::memcmp(shifts, shiftsNow, sizeof shifts), 0);
    EXPECT_FALSE(b.UsesAlpha);
    // A write after the refusal must give the same colour as the earlier one and must not spill
    // into its right-hand neighbour at (1, 1).
    b.PixelHDR(0, 1, colour);
    EXPECT_EQ(b.Pixel(0, 1), before);
    EXPECT_EQ(b.Pixel(1, 1), before);
  }
  // Sound masks are still taken.
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 16, 2, 2));
  // The default 16-bit layout has red at bit 10 and one alpha bit. These masks move red to bit 11
  // and drop alpha, so UsesAlpha must follow.
  EXPECT_TRUE(b.SetChannelMasks(0xF800, 0x7E0, 0x1F, 0));
  EXPECT_EQ(b.PixelFormatDescriptor.RedShift, 11);
  EXPECT_FALSE(b.UsesAlpha);
}

TEST(BitmapCreate, SizeQueries) {
  ZoBitmap b;
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 10, 3));
  // -1 stands for the bitmap's own width or bit depth: 10 x 1 x 24 / 8 = 30. The next call gives
  // its own figures: 7 x 2 x 16 / 8 = 28.
  EXPECT_EQ(b.NumPixelBytes(-1, 1, -1), 30);
  EXPECT_EQ(b.NumPixelBytes(7, 2, 16), 28);
  // A size too large to count comes back negative, so callers must test the sign before using the
  // result.
  EXPECT_LT(b.NumPixelBytes(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), 0);
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_DXT1, -1, 8, 8));
  // One row of 8 pixels at 4 bits is 4 bytes, although DXT1 stores blocks four rows high; this is
  // an average and not an addressable row.
  EXPECT_EQ(b.NumPixelBytes(-1, 1, -1), 4);
  EXPECT_EQ(b.CompressedSize(), 32);
  EXPECT_TRUE(b.IsCompressed());
}

// The largest sides fit a 64-bit count: the DXT sizes are exact, and Create refuses them for
// the allocator's limit.
TEST(BitmapCreate, HugeCompressedSizesAreExact) {
  ZoBitmap b;
  for (const auto format : {ZoBitmap::PIXEL_FORMAT_DXT1, ZoBitmap::PIXEL_FORMAT_DXT3,
                            ZoBitmap::PIXEL_FORMAT_DXT5}) {
    SCOPED_TRACE(format);
    for (const std::int32_t side : {0x7FFFFFFC, 0x7FFFFFFF}) {
      // The square of 0x7FFFFFFF stays below 2^62 and fits, but multiplying it by 8 bits before
      // dividing would overflow. It is also odd, so the DXT1 half rounds down.
      const std::int64_t pixels = std::int64_t{side} * side;
      const std::int64_t bytes = format == ZoBitmap::PIXEL_FORMAT_DXT1 ? pixels / 2 : pixels;
      // Needed on each pass: the size queries depend on the current format, and the refused Create
      // below empties the bitmap.
      ASSERT_TRUE(b.Create(format, -1, 4, 4));
      EXPECT_EQ(b.CompressedSize(side, side), bytes) << side;
      EXPECT_EQ(b.NumPixelBytes(side, side), bytes) << side;
      EXPECT_FALSE(b.Create(format, -1, side, side)) << side;
      EXPECT_FALSE(b.IsValid());
    }
  }
}

// Builds a 3 x 2 palettised bitmap with its own palette, ICC profile, text and settings. Gamma
// 0.7, exposure point 2 and orientation 6 replace the defaults of 0.49, 0.5 and 1.
ZoBitmap MakeRichBitmap() {
  ZoBitmap b;
  // EXPECT is used because ASSERT can't return from a function that gives back a value.
  EXPECT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA_PALETTISED, -1, 3, 2));
  for (int i = 0; i < 6; ++i) b.Pixels[i] = static_cast<std::uint8_t>(i);
  b.Palette[5] = ZoBitmap::ZoRGBA(1, 2, 3, 4);
  b.UsesPremultipliedAlpha = true;
  b.PremultipliedAlphaPower = 1.0f;
  b.ExposurePoint = 2.0f;
  b.RawDevelopment().GammaEncoding = 0.7f;
  const std::uint8_t icc[] = {9, 8, 7};
  b.EXIFRecord.SetICCProfile(icc, 3);
  b.EXIFRecord.Title = u"title";
  b.EXIFRecord.Orientation = 6;
  return b;
}

TEST(BitmapCopy, IsDeepAndIndependent) {
  const ZoBitmap source = MakeRichBitmap();
  ZoBitmap copy(source);
  ASSERT_TRUE(copy.IsValid());
  EXPECT_NE(copy.Pixels, source.Pixels);
  EXPECT_NE(copy.Palette, source.Palette);
  EXPECT_NE(copy.EXIFRecord.ICCProfile, source.EXIFRecord.ICCProfile);
  EXPECT_EQ(copy.Palette[5], ZoBitmap::ZoRGBA(1, 2, 3, 4));
  EXPECT_EQ(copy.Pixels[5], 5);
  EXPECT_EQ(copy.EXIFRecord.ICCProfileSize, 3);
  EXPECT_EQ(copy.EXIFRecord.ICCProfile[2], 7);
  EXPECT_EQ(copy.EXIFRecord.Title, u"title");
  EXPECT_EQ(copy.ExposurePoint, 2.0f);
  EXPECT_TRUE(copy.UsesPremultipliedAlpha);
  EXPECT_EQ(copy.RawDevelopment().GammaEncoding, 0.7f);
  // Writing to the copy's three blocks and then reading the source shows that none of them is
  // shared.
  copy.Pixels[0] = 99;
  copy.Palette[0] = ZoBitmap::ZoRGBA(9, 9, 9, 9);
  copy.EXIFRecord.ICCProfile[0] = 0;
  EXPECT_EQ(source.Pixels[0], 0);
  EXPECT_EQ(source.Palette[0], ZoBitmap::ZoRGBA(0, 0, 0, 0));
  EXPECT_EQ(source.EXIFRecord.ICCProfile[0], 9);

  ZoBitmap assigned;
  assigned = source;
  EXPECT_EQ(assigned.Pixels[4], 4);
  const ZoBitmap& itself = assigned;  // through a reference, as real self-assignment comes
  assigned = itself;
  EXPECT_EQ(assigned.Pixels[4], 4);
  // Clone returns a plain pointer that the caller must delete, hence the unique_ptr.
  std::unique_ptr<ZoBitmap> clone(source.Clone());
  ASSERT_TRUE(clone && clone->IsValid());
  EXPECT_EQ(clone->Palette[5], ZoBitmap::ZoRGBA(1, 2, 3, 4));
}

TEST(BitmapCopy, EmptySourceGivesEmptyCopyAndCancelIsNotCopied) {
  ZoBitmap empty;
  empty.Cancelled = true;
  ZoBitmap copy(empty);
  EXPECT_FALSE(copy.IsValid());
  EXPECT_FALSE(copy.Cancelled);
  // Assigning an empty bitmap must also release what the target held, its palette included.
  ZoBitmap target = MakeRichBitmap();
  target = empty;
  EXPECT_FALSE(target.IsValid());
  EXPECT_EQ(target.Palette, nullptr);
}

// The development settings belong to the record: an empty source hands them over all the same.
TEST(BitmapCopy, EmptySourceStillGivesItsDevelopmentSettings) {
  ZoBitmap empty;
  empty.RawDevelopment().GammaEncoding = -0.4f;
  empty.RawDevelopment().InterpolationMethod = 3;
  const auto expectSettings = [](const ZoBitmap& b, const char* how) {
    EXPECT_FALSE(b.IsValid()) << how;
    EXPECT_EQ(b.RawDevelopmentSettings.GammaEncoding, -0.4f) << how;
    EXPECT_EQ(b.RawDevelopmentSettings.InterpolationMethod, 3) << how;
  };
  const ZoBitmap constructed(empty);
  expectSettings(constructed, "copy constructor");
  // The target starts with gamma 0.7, so reading -0.4 afterwards proves that the settings were
  // replaced.
  ZoBitmap assigned = MakeRichBitmap();
  assigned = empty;
  expectSettings(assigned, "assignment");
  ZoBitmap moved = MakeRichBitmap();
  ZoBitmap source = empty;
  moved = std::move(source);
  expectSettings(moved, "move assignment");
}

TEST(BitmapLifecycle, DestroyKeepsDevelopmentAndResetsTheRest) {
  ZoBitmap b = MakeRichBitmap();
  // Taken while the pixels, palette and profile are still held; the total must fall once Destroy
  // has run.
  const std::uint64_t before_destroy = core_footprint();
  b.Cancelled = true;
  b.Destroy();
  EXPECT_LT(core_footprint(), before_destroy);
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(b.Palette, nullptr);
  // The development settings are the one thing that outlives Destroy; the values below return to
  // their defaults.
  EXPECT_EQ(b.RawDevelopment().GammaEncoding, 0.7f);
  EXPECT_EQ(b.EXIFRecord.Orientation, 1);
  EXPECT_EQ(b.EXIFRecord.Width, -1);
  EXPECT_EQ(b.EXIFRecord.ICCProfile, nullptr);
  EXPECT_EQ(b.EXIFRecord.Title, u"");
  EXPECT_EQ(b.ExposurePoint, 0.5f);
  EXPECT_EQ(b.ExposureRange, 1.0f);
  EXPECT_FALSE(b.UsesPremultipliedAlpha);
  EXPECT_EQ(b.PremultipliedAlphaPower, 0.0f);
  EXPECT_FALSE(b.Cancelled);
  EXPECT_EQ(b.PixelFormatDescriptor.AlphaLoss, 8);
}

TEST(BitmapLifecycle, DefaultsAndEXIFSize) {
  ZoBitmap b;
  const ZoBitmap::ZoRawDevelopment& r = b.RawDevelopment();
  EXPECT_EQ(r.OutputColourSpace, 1);
  EXPECT_EQ(r.GammaEncoding, 0.49f);
  EXPECT_EQ(r.WhiteBalanceColour, ZoBitmap::ZoRGBAHDR(1, 1, 1, 1));
  EXPECT_EQ(r.ExposureMethod, ZoBitmap::EXPOSURE_CLAMP);
  ASSERT_TRUE(b.Create(ZoBitmap::PIXEL_FORMAT_RGBA, 24, 640, 480));
  // Create leaves the record's size at -1, meaning not set; asking through EXIFProperties()
  // supplies the bitmap's own size.
  EXPECT_EQ(b.EXIFRecord.Width, -1);
  EXPECT_EQ(b.EXIFProperties().Width, 640);
  EXPECT_EQ(b.EXIFProperties().Height, 480);
}

TEST(EXIFProperties, ICCProfileOwnership) {
  picta::ZoEXIFProperties a;
  const std::uint8_t bytes[] = {1, 2, 3, 4};
  EXPECT_TRUE(a.SetICCProfile(bytes, 4));
  picta::ZoEXIFProperties b(a);
  picta::ZoEXIFProperties c;
  c = b;
  // Copy construction and assignment must each allocate their own bytes, or two records would free
  // the same block.
  EXPECT_NE(a.ICCProfile, b.ICCProfile);
  EXPECT_NE(b.ICCProfile, c.ICCProfile);
  EXPECT_EQ(c.ICCProfileSize, 4);
  // Setting a record's profile from its own bytes must not read freed memory.
  EXPECT_TRUE(c.SetICCProfile(c.ICCProfile + 1, 3));
  // The new profile is bytes 2, 3, 4, taken from offset 1 of the old one.
  EXPECT_EQ(c.ICCProfile[0], 2);
  // Passing no data clears the profile and returns false, so false does not mean that the old
  // profile is still there.
  EXPECT_FALSE(c.SetICCProfile(nullptr, 0));
  EXPECT_EQ(c.ICCProfile, nullptr);
  EXPECT_EQ(c.ICCProfileSize, 0);
}

}  // namespace
