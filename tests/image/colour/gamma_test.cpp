/*
 * Checks gamma conversion, which reads tables for inputs below 2 and computes the power from 2 up.
 * Most expected values come from std::pow and are compared bit for bit, so the test must round
 * exactly as the tables do. The last test runs in a process of its own, where sixteen threads make
 * their first conversions together before any table exists.
 */
#include <picta/image/colour/gamma.h>

#include <gtest/gtest.h>

#include <barrier>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Both exponents are float values widened to double. 2.2f is not exactly 2.2, and writing 2.2 here
// could change last bits and break the exact comparisons.
constexpr double kDecodeExponent = 2.2f;
constexpr double kEncodeExponent = 1.0f / 2.2f;

// The power is computed in double and rounded to float once, at the end.
float Power(float x, double exponent) { return static_cast<float>(std::pow(double{x}, exponent)); }

// The conversion overwrites its argument, so this works on a by-value copy and returns it.
float Decoded(float value) {
  picta::GammaDecode(value);
  return value;
}

float Encoded(float value) {
  picta::GammaEncode(value);
  return value;
}

// Bits tell -0.0f from 0.0f, so a case that expects 0.0f rejects a negative zero.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(GammaTables, EveryEntryIsThePowerOfItsStep) {
  // The loop reads the tables directly, without a conversion that would build them first.
  picta::BuildGammaTables();
  ASSERT_TRUE(picta::GammaTablesBuilt.load());
  for (std::size_t i = 0; i < picta::kGammaTableSize; ++i) {
    // Dividing by 4096, a power of two, is exact here: entry 2048 stands for 0.5 and entry 8192
    // for 2.
    const float x = static_cast<float>(i) / 4096.0f;
    ASSERT_EQ(Bits(picta::GammaDecodeTable[i]), Bits(Power(x, kDecodeExponent))) << i;
    ASSERT_EQ(Bits(picta::GammaEncodeTable[i]), Bits(Power(x, kEncodeExponent))) << i;
  }
  EXPECT_FLOAT_EQ(picta::GammaDecodeTable[2048], 0.21763763f);
  EXPECT_FLOAT_EQ(picta::GammaEncodeTable[2048], 0.72974008f);
  EXPECT_FLOAT_EQ(picta::GammaDecodeTable[1228], 0.070638992f);
  EXPECT_FLOAT_EQ(picta::GammaDecodeTable[8192], 4.5947938f);
}

TEST(Gamma, BelowTwoReadsTheTableAtTheStepBelow) {
  const struct {
    float in;
    float decoded;
    float encoded;
  } cases[] = {
      {0.5f, 0.21763763f, 0.72974008f},
      {1.0f, 1.0f, 1.0f},
      // Entry 1228 (0.2998046875), not the exact 0.070740283.
      {0.3f, 0.070638992f, Power(1228.0f / 4096.0f, kEncodeExponent)},
      {0.0f, 0.0f, 0.0f},
      {1e-30f, 0.0f, 0.0f},
      {-0.3f, 0.0f, 0.0f},
      {-0.0f, 0.0f, 0.0f},
      {-kInfinity, 0.0f, 0.0f},
      // The last value below 2 reads entry 8191.
      {std::nextafter(2.0f, 0.0f), Power(8191.0f / 4096.0f, kDecodeExponent),
       Power(8191.0f / 4096.0f, kEncodeExponent)},
  };
  // The index is cut off, not rounded: 0.3 * 4096 = 1228.8 reads entry 1228. Negative inputs,
  // -0.0f and -infinity all give positive zero.
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(Decoded(c.in)), Bits(c.decoded)) << c.in;
    EXPECT_EQ(Bits(Encoded(c.in)), Bits(c.encoded)) << c.in;
  }
}

TEST(Gamma, FromTwoUpUsesThePowerFunction) {
  for (float in : {2.0f, 2.0001f, 3.0f, 1000.0f, kInfinity}) {
    EXPECT_EQ(Bits(Decoded(in)), Bits(Power(in, kDecodeExponent))) << in;
    EXPECT_EQ(Bits(Encoded(in)), Bits(Power(in, kEncodeExponent))) << in;
  }
  EXPECT_FLOAT_EQ(Decoded(2.0f), 4.5947938f);
  // NaN fails every ordered comparison, so a range check has to keep it from becoming a table
  // index.
  EXPECT_TRUE(std::isnan(Decoded(kNaN)));
  EXPECT_TRUE(std::isnan(Encoded(kNaN)));
}

// Sixteen threads that all start their first conversion at once must each see complete
// tables. Run in a fresh process, since any earlier test in this one builds the tables.
void FirstUseFromSixteenThreads() {
  // Exit codes tell the outcomes apart: 2 if the tables already existed, 1 if a thread got a wrong
  // value, 3 if the flag was not set afterwards, 0 for success.
  if (picta::GammaTablesBuilt.load()) std::_Exit(2);
  constexpr int kThreads = 16;
  std::barrier start(kThreads);
  // Each thread counts in its own element, so the counters need no lock; they are read only after
  // the joins.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      // Entries from the end of the tables first: they are the last ones built.
      for (int i = 8191; i >= 0; i -= 37 + t) {
        const float x = static_cast<float>(i) / 4096.0f;
        // x lies exactly on a table step, so the result must equal the power itself.
        if (Bits(Decoded(x)) != Bits(Power(x, kDecodeExponent))) ++failures[t];
        if (Bits(Encoded(x)) != Bits(Power(x, kEncodeExponent))) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) {
    if (f != 0) std::_Exit(1);
  }
  std::_Exit(picta::GammaTablesBuilt.load() ? 0 : 3);
}

TEST(GammaTablesDeathTest, FirstUseFromSixteenThreadsAtOnce) {
  // The threadsafe style starts the test binary anew for the child. A plain fork would inherit
  // tables built by earlier tests and exit with 2.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstUseFromSixteenThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace
