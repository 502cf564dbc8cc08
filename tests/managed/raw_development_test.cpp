/*
 * Checks the wrapper of the raw development settings in both its forms: an owner, made without
 * arguments, and a view of a native record. A view's setters write through to that record, and
 * Assign copies values from another wrapper. Dispose ends an owner but leaves a view working.
 */
#include <picta/managed/raw_development.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <picta/managed/colour_values.h>

namespace {

using picta::Managed::ZoBitmap;
using Settings = ZoBitmap::ZoRawDevelopment;

// Used for a new record and for one that was assigned from it, so both are held to the same list.
void ExpectDefaults(const Settings& settings) {
  EXPECT_EQ(settings.WhiteBalanceMethod(), 0);
  EXPECT_TRUE(settings.WhiteBalanceColour() == ZoBitmap::ZoRGBAHDR(1, 1, 1, 1));
  EXPECT_EQ(settings.HighlightControlMethod(), 0);
  EXPECT_EQ(settings.HighlightSaturationPoint(), 0.0f);
  EXPECT_EQ(settings.InterpolationMethod(), 0);
  EXPECT_FALSE(settings.FourColourInterpolation());
  EXPECT_EQ(settings.NoiseReductionPasses(), 0);
  EXPECT_EQ(settings.OutputColourSpace(), 1);
  EXPECT_EQ(settings.ExposureMethod(), ZoBitmap::EXPOSURE_CLAMP);
  EXPECT_EQ(settings.ExposureBrightness(), 0.0f);
  EXPECT_EQ(settings.GammaEncoding(), 0.49f);
}

TEST(ManagedRawDevelopment, ANewRecordHoldsTheDefaultsAndAssignCopiesEverySetting) {
  Settings defaults;
  ExpectDefaults(defaults);

  picta::ZoBitmap::ZoRawDevelopment native;
  Settings view(&native);
  // These five values differ from the defaults, so ExpectDefaults can pass later only if Assign
  // writes each of them back.
  view.WhiteBalanceMethod(3);
  view.WhiteBalanceColour(ZoBitmap::ZoRGBAHDR(0.5f, 0.25f, 2.0f, 1.0f));
  view.FourColourInterpolation(true);
  view.GammaEncoding(0.45f);
  view.ExposureMethod(ZoBitmap::EXPOSURE_NORMALISE);
  EXPECT_EQ(native.WhiteBalanceMethod, 3);
  EXPECT_EQ(native.WhiteBalanceColour, picta::ZoBitmap::ZoRGBAHDR(0.5f, 0.25f, 2.0f, 1.0f));
  EXPECT_TRUE(native.FourColourInterpolation);
  EXPECT_EQ(native.ExposureMethod, picta::ZoBitmap::EXPOSURE_NORMALISE);

  view.Assign(&defaults);
  ExpectDefaults(view);
  EXPECT_THROW(view.Assign(nullptr), std::invalid_argument);
}

TEST(ManagedRawDevelopment, OnlyAnOwnerReleasesItsRecord) {
  Settings owner;
  owner.NoiseReductionPasses(2);
  owner.Dispose();
  // Disposing twice has to be harmless; the owner then has a null Parent and throws on use.
  owner.Dispose();
  EXPECT_EQ(owner.Parent(), nullptr);
  EXPECT_THROW(owner.NoiseReductionPasses(), std::invalid_argument);

  picta::ZoBitmap::ZoRawDevelopment native;
  {
    Settings view(&native);
    view.NoiseReductionPasses(4);
    view.Dispose();
    EXPECT_EQ(view.Parent(), &native);
    EXPECT_EQ(view.NoiseReductionPasses(), 4);
  }
  // The view's destructor has run by now and must have left the record alone as well.
  EXPECT_EQ(native.NoiseReductionPasses, 4);
}

}  // namespace
