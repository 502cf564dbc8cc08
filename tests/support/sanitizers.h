// Which sanitizer, if any, the tests were built under: some checks are too slow under one, and
// resident-memory figures mean nothing under ThreadSanitizer's shadow pages.
#pragma once

#include <cstdint>

namespace picta::test {

#if defined(__has_feature)
#define PICTA_TEST_HAS_FEATURE(x) __has_feature(x)
#else
#define PICTA_TEST_HAS_FEATURE(x) 0
#endif

#if defined(__SANITIZE_THREAD__) || PICTA_TEST_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#if defined(__SANITIZE_ADDRESS__) || PICTA_TEST_HAS_FEATURE(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#undef PICTA_TEST_HAS_FEATURE

// Every colour of the 2^24 cube in an ordinary build; every 13th under a sanitizer, which would
// take minutes over the whole cube.
inline constexpr std::uint32_t kCubeStride = kThreadSanitizer || kAddressSanitizer ? 13 : 1;

}  // namespace picta::test
