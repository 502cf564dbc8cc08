/*
 * Exercises a managed view laid over a native EXIF record, mostly by changing one side and reading
 * the other. Each test declares the record first and gives the view its address, so the record
 * outlives the view. The last test goes through files instead, and has to load again after a write
 * to see what the file really holds.
 */
#include <picta/managed/exif_properties.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <picta/core/conversion.h>
#include "support/scratch_folder.h"

namespace {

using picta::Managed::ZoEXIFProperties;

TEST(ManagedEXIFProperties, TextsAreTrimmedAndNarrowTextsDecoded) {
  picta::ZoEXIFProperties record;
  ZoEXIFProperties view(&record);
  view.Title(u" \tHarbour at dusk\t ");
  view.Author(u"Zo\u00eb");
  view.Comments(u"");
  EXPECT_EQ(view.Title(), u"Harbour at dusk");
  EXPECT_EQ(view.Author(), u"Zo\u00eb");
  EXPECT_EQ(view.Comments(), u"");

  // The bytes C3 A9 must come out as the one character U+00E9, so narrow text is decoded as UTF-8.
  // Widening it byte by byte would give five characters instead of four.
  record.SetCameraMake("Caf\xc3\xa9");
  EXPECT_EQ(view.CameraMake(), u"Caf\u00e9");
  record.ExposureTime = 0.004f;
  EXPECT_EQ(view.ExposureTimeText(), basalt::WideCopy(record.ExposureTimeText()));
}

TEST(ManagedEXIFProperties, DecimalPositionsFollowTheReferenceLetters) {
  picta::ZoEXIFProperties record;
  ZoEXIFProperties view(&record);
  EXPECT_FALSE(view.HasLocation());

  // Degrees, minutes and seconds: 10 + 30/60 + 36/3600 = 10.51. The longitude has only its seconds
  // set, 36/3600 = 0.01, and the reference letter decides the sign.
  record.Latitude[0] = 10.0f;
  record.Latitude[1] = 30.0f;
  record.Latitude[2] = 36.0f;
  record.Longitude[2] = 36.0f;
  EXPECT_TRUE(view.HasLocation());
  // No reference letter counts as south, and as west below.
  EXPECT_FLOAT_EQ(view.DecimalLatitude(), -10.51f);
  record.LatitudeRef = 'S';
  EXPECT_FLOAT_EQ(view.DecimalLatitude(), -10.51f);
  record.LatitudeRef = 'N';
  EXPECT_FLOAT_EQ(view.DecimalLatitude(), 10.51f);
  EXPECT_FLOAT_EQ(view.DecimalLongitude(), -0.01f);
  record.LongitudeRef = 'E';
  EXPECT_FLOAT_EQ(view.DecimalLongitude(), 0.01f);

  EXPECT_EQ(view.Latitude(1), 30.0f);
  EXPECT_THROW(view.Latitude(3), std::out_of_range);
  EXPECT_THROW(view.Longitude(-1), std::out_of_range);
}

TEST(ManagedEXIFProperties, BelowSeaLevelHidesTheAltitude) {
  picta::ZoEXIFProperties record;
  ZoEXIFProperties view(&record);
  record.Altitude = 120.5f;
  EXPECT_EQ(view.Altitude(), 120.5f);
  // The flag replaces the altitude with -1; it does not negate it to -120.5.
  record.BelowSeaLevel = 1;
  EXPECT_EQ(view.Altitude(), -1.0f);
}

TEST(ManagedEXIFProperties, DisposeReleasesNothing) {
  picta::ZoEXIFProperties record;
  {
    // The record is on the stack and the view only borrows it. The inner scope ends the view's
    // life, so the check after it covers the destructor as well as both Dispose calls.
    ZoEXIFProperties view(&record);
    view.Orientation(6);
    view.Dispose();
    view.Dispose();
    EXPECT_EQ(view.Orientation(), 6);
  }
  EXPECT_EQ(record.Orientation, 6);
  EXPECT_THROW(ZoEXIFProperties(nullptr).Orientation(), std::invalid_argument);
}

// Two photos by different cameras: a title saved into one stays in it, and Clone copies the
// metadata of its second file into its first, leaving the second as it was.
TEST(ManagedEXIFProperties, SavedAndClonedMetadataGoWhereTheNamesSay) {
  const picta::test::ScratchFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string maker = folder.Path("maker.jpg");
  const std::string canon = folder.Path("canon.jpg");
  std::filesystem::copy_file(PICTA_TEST_DATA "/exif_tags.jpg", maker);
  std::filesystem::copy_file(PICTA_TEST_DATA "/jpeg/exif_thumbnail.jpg", canon);
  const std::u16string makerName = basalt::WideCopy(maker);
  const std::u16string canonName = basalt::WideCopy(canon);

  picta::ZoEXIFProperties record;
  ZoEXIFProperties view(&record);
  ASSERT_TRUE(view.Load(makerName));
  EXPECT_EQ(view.CameraMake(), u"Maker");
  ASSERT_TRUE(view.Load(canonName));
  EXPECT_EQ(view.CameraMake(), u"Canon");
  EXPECT_EQ(view.Orientation(), 6);

  // The record holds the data of canon.jpg, the file loaded last, and the new title reaches the
  // disk only with Save.
  view.Title(u"Harbour");
  ASSERT_TRUE(view.Save(canonName));
  const std::string makerBytes = picta::test::ReadWhole(maker);
  ASSERT_TRUE(view.Load(makerName));
  EXPECT_EQ(view.Title(), u"XP title") << "the other file keeps its own title";
  ASSERT_TRUE(view.Load(canonName));
  EXPECT_EQ(view.Title(), u"Harbour");

  ASSERT_TRUE(view.Clone(canonName, makerName));
  EXPECT_EQ(picta::test::ReadWhole(maker), makerBytes) << "the source is not written";
  ASSERT_TRUE(view.Load(canonName));
  EXPECT_EQ(view.CameraMake(), u"Maker");
  EXPECT_EQ(view.CameraModel(), u"Model X");
}

}  // namespace
