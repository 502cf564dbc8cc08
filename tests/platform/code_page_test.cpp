/*
 * Checks conversion between UTF-16 and UTF-8 in both directions, and what replaces malformed
 * input.
 */
#include <picta/platform/os/code_page.h>

#include <gtest/gtest.h>

namespace {

using picta::os::Utf16ToUtf8;
using picta::os::Utf8ToUtf16;

TEST(CodePage, RoundTripsEveryPlane) {
  // These take 1, 2, 3, 4 and 1 bytes in UTF-8; U+1F600 is a surrogate pair in UTF-16.
  const std::u16string text = u"a\u00B0\u20AC\U0001F600z";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\u00B0"), "\xC2\xB0");
}

TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  // Each undecodable byte gives its own U+FFFD.
  const Case cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC2", u"a\uFFFD"},                // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
}

TEST(CodePage, LoneSurrogatesBecomeQuestionMarks) {
  // The closing 0 ends the text, as no length is passed.
  const char16_t high[] = {u'a', 0xD800, u'b', 0};
  const char16_t low[] = {0xDC00, 0};
  EXPECT_EQ(Utf16ToUtf8(high), "a?b");
  EXPECT_EQ(Utf16ToUtf8(low), "?");
}

}  // namespace
