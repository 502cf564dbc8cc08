/*
 * Runs the tiled smoothing engine on small three-plane images of bytes and of floats. A test fills
 * the planes, calls Start with its settings, and polls Running and Wait until the pass is over;
 * only then does it read the planes, Failed and Progress. Most checks compare whole sample vectors
 * exactly, because the result must depend neither on how many threads share the tiles nor on which
 * finishes first.
 */
#include <picta/image/filters/anisotropic_engine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <picta/core/managed_thread.h>

namespace picta {
namespace {

// With tiles of 8 this makes three columns and three rows of tiles, the last row only 4 samples
// high, so a cut-off tile is covered as well.
constexpr std::int32_t kWidth = 24;
constexpr std::int32_t kHeight = 20;
constexpr std::size_t kSamples = kWidth * kHeight;

// Three planes of a noisy diagonal step, the same for every call.
template <class Sample>
void FillNoisyStep(ZoAnisotropicImage<Sample>& image) {
  // The standard fixes the output of mt19937 for a given seed, and the plain remainder avoids the
  // library's distributions, which may differ between platforms. The samples lie in 40 to 80 and
  // 170 to 210, so they fit a byte.
  std::mt19937 random(7);
  for (std::int32_t c = 0; c < 3; ++c) {
    Sample* plane = image.Plane(c);
    for (std::int32_t y = 0; y < kHeight; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        const int base = x + y < 22 ? 60 : 190;
        plane[y * kWidth + x] = static_cast<Sample>(base + static_cast<int>(random() % 41) - 20);
      }
    }
  }
}

// The planes follow one another, so sample (x, y) of plane c is at c * 480 + y * 24 + x; the test
// of stopped passes relies on this order.
template <class Sample>
std::vector<Sample> Samples(ZoAnisotropicImage<Sample>& image) {
  std::vector<Sample> samples;
  for (std::int32_t c = 0; c < 3; ++c) {
    samples.insert(samples.end(), image.Plane(c), image.Plane(c) + kSamples);
  }
  return samples;
}

// Small tiles, so that a 24 x 20 image has nine of them.
ZoAnisotropicSettings TiledSettings(std::int32_t threads) {
  ZoAnisotropicSettings settings;
  settings.Amplitude = 40.0f;
  // Low enough that the noise of every tile is smoothed, not kept as structure.
  settings.Sharpness = 0.3f;
  settings.TileSize = 8;
  settings.TileBorder = 4;
  settings.Threads = threads;
  return settings;
}

template <class Sample>
void RunPass(ZoAnisotropicImage<Sample>& image, const ZoAnisotropicSettings& settings) {
  // Start may return while threads are still working on the planes, so Failed and Progress are
  // final only once Running is false.
  image.Start(settings);
  while (image.Running()) image.Wait(1);
  EXPECT_FALSE(image.Failed());
  EXPECT_EQ(image.Progress(), 100.0f);
}

template <class Sample>
std::vector<Sample> SmoothedNoisyStep(const ZoAnisotropicSettings& settings) {
  ZoAnisotropicImage<Sample> image(kWidth, kHeight);
  FillNoisyStep(image);
  RunPass(image, settings);
  return Samples(image);
}

template <class Sample>
class AnisotropicEngineTest : public ::testing::Test {};

using SampleTypes = ::testing::Types<std::uint8_t, float>;
TYPED_TEST_SUITE(AnisotropicEngineTest, SampleTypes);

TYPED_TEST(AnisotropicEngineTest, APassSmoothsTheSameWithAnyNumberOfThreads) {
  ZoAnisotropicImage<TypeParam> original(kWidth, kHeight);
  FillNoisyStep(original);
  const std::vector<TypeParam> before = Samples(original);
  const std::vector<TypeParam> one = SmoothedNoisyStep<TypeParam>(TiledSettings(1));
  // Guards the comparisons below: a pass that changed nothing would also agree with itself for any
  // number of threads.
  EXPECT_NE(one, before);
  EXPECT_EQ(SmoothedNoisyStep<TypeParam>(TiledSettings(4)), one);
  EXPECT_EQ(SmoothedNoisyStep<TypeParam>(TiledSettings(16)), one);
  // The smoothing stays within the values it started from.
  EXPECT_GE(*std::min_element(one.begin(), one.end()),
            *std::min_element(before.begin(), before.end()));
  EXPECT_LE(*std::max_element(one.begin(), one.end()),
            *std::max_element(before.begin(), before.end()));
}

TYPED_TEST(AnisotropicEngineTest, WithoutThreadsThePassRunsInStart) {
  const std::vector<TypeParam> threaded = SmoothedNoisyStep<TypeParam>(TiledSettings(3));
  ZoAnisotropicImage<TypeParam> image(kWidth, kHeight);
  FillNoisyStep(image);
  // As many failures as threads requested, so none can be created and Start has to do all tiles on
  // the calling thread. That is why the pass is already over when it returns, without any Wait.
  basalt::FailNextThreadCreations(3);
  image.Start(TiledSettings(3));
  // Clears failures that were not used up, so that they do not hit a later test.
  basalt::FailNextThreadCreations(0);
  EXPECT_FALSE(image.Running());
  EXPECT_EQ(image.Progress(), 100.0f);
  EXPECT_EQ(Samples(image), threaded);
}

TYPED_TEST(AnisotropicEngineTest, AStoppedPassKeepsWholeTilesOfOneOrTheOther) {
  ZoAnisotropicImage<TypeParam> original(kWidth, kHeight);
  FillNoisyStep(original);
  const std::vector<TypeParam> before = Samples(original);
  const std::vector<TypeParam> after = SmoothedNoisyStep<TypeParam>(TiledSettings(2));

  ZoAnisotropicImage<TypeParam> image(kWidth, kHeight);
  FillNoisyStep(image);
  image.Start(TiledSettings(2));
  // How many tiles are done by now depends on timing, so the test accepts any number from none to
  // nine and only demands that no tile is half written.
  image.Stop();
  while (image.Running()) image.Wait(1);
  EXPECT_FALSE(image.Failed());
  const std::vector<TypeParam> stopped = Samples(image);
  std::int32_t finished = 0;
  for (std::int32_t ty = 0; ty < kHeight; ty += 8) {
    for (std::int32_t tx = 0; tx < kWidth; tx += 8) {
      bool asBefore = true;
      bool asAfter = true;
      for (std::size_t c = 0; c < 3; ++c) {
        // The last row of tiles ends at 20, not 24, and must be cut off; the width is a multiple
        // of 8 and needs no such limit.
        for (std::int32_t y = ty; y < std::min(ty + 8, kHeight); ++y) {
          for (std::int32_t x = tx; x < tx + 8; ++x) {
            const std::size_t i = c * kSamples + static_cast<std::size_t>(y * kWidth + x);
            asBefore = asBefore && stopped[i] == before[i];
            asAfter = asAfter && stopped[i] == after[i];
          }
        }
      }
      EXPECT_TRUE(asBefore || asAfter) << "tile at " << tx << ", " << ty;
      // A tile that smoothing leaves unchanged would match both pictures and could not be counted,
      // so every tile has to differ between them.
      EXPECT_FALSE(asBefore && asAfter) << "tile at " << tx << ", " << ty;
      finished += asAfter ? 1 : 0;
    }
  }
  // Progress counts finished tiles, not time or threads: four of nine give 44.4. A stopped pass
  // therefore keeps its partial figure instead of jumping to 100.
  EXPECT_EQ(image.Progress(), 100.0f * static_cast<float>(finished) / 9.0f);
}

TYPED_TEST(AnisotropicEngineTest, AFlatImageStaysFlat) {
  ZoAnisotropicImage<TypeParam> image(kWidth, kHeight);
  for (std::int32_t c = 0; c < 3; ++c) std::fill_n(image.Plane(c), kSamples, TypeParam(77));
  RunPass(image, TiledSettings(2));
  const std::vector<TypeParam> samples = Samples(image);
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](TypeParam v) { return v == 77; }));
}

// With no tiles the share of finished ones would be 0 / 0; the pass counts as complete at once.
TYPED_TEST(AnisotropicEngineTest, AnEmptyImageHasNothingToDo) {
  ZoAnisotropicImage<TypeParam> image(0, 5);
  image.Start(TiledSettings(4));
  EXPECT_FALSE(image.Running());
  EXPECT_EQ(image.Progress(), 100.0f);
}

TEST(AnisotropicEngineClampTest, ClampLimitsEverySample) {
  ZoAnisotropicImage<float> image(2, 1);
  image.Plane(0)[0] = -5.0f;
  image.Plane(1)[1] = 300.0f;
  image.Plane(2)[0] = 12.5f;
  image.Clamp(0.0f, 255.0f);
  EXPECT_EQ(image.Plane(0)[0], 0.0f);
  EXPECT_EQ(image.Plane(1)[1], 255.0f);
  EXPECT_EQ(image.Plane(2)[0], 12.5f);
}

TEST(AnisotropicEngineThreadsTest, MoreThanSixteenThreadsAreCappedWithAWarning) {
  // Computed before the capture starts, so that the captured text belongs to the capped run alone.
  const std::vector<std::uint8_t> expected = SmoothedNoisyStep<std::uint8_t>(TiledSettings(1));
  ::testing::internal::CaptureStderr();
  const std::vector<std::uint8_t> capped = SmoothedNoisyStep<std::uint8_t>(TiledSettings(40));
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(capped, expected);
  // The warning names the number asked for, not the limit of sixteen.
  EXPECT_NE(warning.find("40 threads"), std::string::npos) << warning;
}

}  // namespace
}  // namespace picta
