/*
 * Compares the narrow and wide string classes with expected literals: building from numbers,
 * appending, formatting, cutting, upper-casing, trimming and conversion between UTF-8 and UTF-16.
 * A null pointer is expected to act as empty text.
 */
#include <gtest/gtest.h>

#include <picta/core/string.h>
#include <picta/core/wide_string.h>

namespace {

using basalt::ZoString;
using basalt::ZoWideString;

TEST(ZoString, NumbersAndNull) {
  EXPECT_EQ(ZoString(std::int32_t{-1}), "-1");
  // Taken as signed, this largest value would print as -1.
  EXPECT_EQ(ZoString(std::uint32_t{4294967295u}), "4294967295");
  EXPECT_EQ(ZoString(static_cast<const char*>(nullptr)), "");
  ZoString s("x=");
  s += std::int32_t{-7};
  s += std::uint32_t{7};
  s += static_cast<const char*>(nullptr);
  s += "!";
  EXPECT_EQ(s, "x=-77!");
}

TEST(ZoString, FormatCutsAt4095) {
  ZoString s;
  EXPECT_EQ(s.Format("%d-%s", 5, "five"), "5-five");
  const std::string long_text(5000, 'q');
  s.Format("%s", long_text.c_str());
  EXPECT_EQ(s.size(), 4095u);
}

TEST(ZoString, MidAndUpper) {
  const ZoString s("hello");
  EXPECT_EQ(s.Mid(5, 1), "");
  // A start at the length, 5, or past it, 9, gives an empty string, while a count of 100 is cut to
  // the characters left.
  EXPECT_EQ(s.Mid(9, 1), "");
  EXPECT_EQ(s.Mid(1, 100), "ello");
  EXPECT_EQ(s.Mid(1, 2), "el");
  ZoString mixed("abc-XYZ \xC3\xA9");
  // C3 A9 is one UTF-8 letter and must come out byte for byte.
  EXPECT_EQ(mixed.ToUpper(), "ABC-XYZ \xC3\xA9");
}

TEST(ZoWideString, SubstringsAndTrim) {
  const ZoWideString s(u"hello");
  EXPECT_EQ(s.Left(2), u"he");
  EXPECT_EQ(s.Right(3), u"llo");
  EXPECT_EQ(s.Right(99), u"hello");
  EXPECT_EQ(s.Mid(5, 2), u"");
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // Spaces and tabs go from both ends, but inner ones and line feeds stay.
  const Case cases[] = {
      {u" \t a b\tc \t", u"a b\tc"},
      {u" \t \t", u""},
      {u"\nline\n", u"\nline\n"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    ZoWideString w(c.in);
    EXPECT_EQ(w.Trim(), c.out);
  }
}

TEST(ZoWideString, ConvertsFromAndToNarrow) {
  const ZoWideString w(ZoString("caf\xC3\xA9 \xC2\xB0"));
  EXPECT_EQ(w, u"caf\u00E9 \u00B0");
  EXPECT_STREQ(w.Narrow(), "caf\xC3\xA9 \xC2\xB0");
  EXPECT_EQ(w.NarrowCopy(), "caf\xC3\xA9 \xC2\xB0");
  ZoWideString appended(u"a");
  appended += u"b";
  appended += static_cast<const char16_t*>(nullptr);
  EXPECT_EQ(appended, u"ab");
}

}  // namespace
