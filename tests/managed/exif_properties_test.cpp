#include <picta/managed/exif_properties.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <picta/core/conversion.h>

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

  record.SetCameraMake("Caf\xc3\xa9");
  EXPECT_EQ(view.CameraMake(), u"Caf\u00e9");
  record.ExposureTime = 0.004f;
  EXPECT_EQ(view.ExposureTimeText(), basalt::WideCopy(record.ExposureTimeText()));
}

TEST(ManagedEXIFProperties, DecimalPositionsFollowTheReferenceLetters) {
  picta::ZoEXIFProperties record;
  ZoEXIFProperties view(&record);
  EXPECT_FALSE(view.HasLocation());

  record.Latitude[0] = 10.0f;
  record.Latitude[1] = 30.0f;
  record.Latitude[2] = 36.0f;
  record.Longitude[2] = 36.0f;
  EXPECT_TRUE(view.HasLocation());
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
  record.BelowSeaLevel = 1;
  EXPECT_EQ(view.Altitude(), -1.0f);
}

TEST(ManagedEXIFProperties, DisposeReleasesNothing) {
  picta::ZoEXIFProperties record;
  {
    ZoEXIFProperties view(&record);
    view.Orientation(6);
    view.Dispose();
    view.Dispose();
    EXPECT_EQ(view.Orientation(), 6);
  }
  EXPECT_EQ(record.Orientation, 6);
  EXPECT_THROW(ZoEXIFProperties(nullptr).Orientation(), std::invalid_argument);
}

}  // namespace
