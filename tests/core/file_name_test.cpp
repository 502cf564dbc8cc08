/*
 * Checks how a written path becomes the name that is used, chiefly through Resolved, which hands a
 * path to ZoFileName::Resolve and turns the outcome into plain text. Resolve expands a macro at
 * the start, normalises separators and dots, and may ask the installed resolver for a redirect of
 * the result. One table runs against the built-in resolver, while the TestResolver fixture
 * installs its own for each test and puts the previous one back, because that setting is shared.
 * The remaining tests call ExpandPathMacros, NormalisePath, PathFolder and the UTF-8 conversions
 * directly.
 */
#include <picta/core/file_name.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <picta/core/conversion.h>
#include <picta/core/native_file_name.h>
#include <picta/core/path_resolver.h>

namespace {

using basalt::kFileNameChars;

// The resolved name as UTF-8 (all cases are ASCII), or "<refused>".
std::string Resolved(const std::u16string& path, bool redirect = true) {
  // Starts uninitialised, so the zeros checked below have to come from Resolve, on refusal as well
  // as on success.
  char16_t out[kFileNameChars];
  if (basalt::ZoFileName(path.c_str()).Resolve(out, redirect) == nullptr) {
    EXPECT_EQ(out[0], 0) << "a refused name must leave out empty";
    return "<refused>";
  }
  // Starts at the terminator itself, so an answer that fills all but the last unit still has one
  // unit checked.
  for (std::uint32_t i = std::char_traits<char16_t>::length(out); i < kFileNameChars; ++i) {
    EXPECT_EQ(out[i], 0) << "out is zero-filled after the text";
  }
  return basalt::NarrowCopyOf(out);
}

struct PathCase {
  const char16_t* path;
  const char* resolved;
};

class ResolveWithDefaultResolver : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveWithDefaultResolver, GivesNormalisedText) {
  EXPECT_EQ(Resolved(GetParam().path), GetParam().resolved) << basalt::NarrowCopyOf(GetParam().path);
}

// Each ".." takes away the component before it: in \a\b\c\..\..\d the first removes c and the
// second b, which leaves \a\d. A drive is not removed, so C:\..\x.jpg stays as it is. A trailing
// separator goes, even when nothing else is left. An empty answer to a $ macro is still joined
// with a backslash, hence \a.png, whereas "~" is replaced without one, hence "photos".
INSTANTIATE_TEST_SUITE_P(
    PathCases, ResolveWithDefaultResolver,
    ::testing::Values(
        PathCase{u"C:/photos//2009/./a.jpg", R"(C:\photos\2009\a.jpg)"},
        PathCase{uR"(C:\a\b\..\c.jpg)", R"(C:\a\c.jpg)"},
        PathCase{uR"(C:\a\..\b\..\c.jpg)", R"(C:\c.jpg)"},
        PathCase{uR"(C:\..\x.jpg)", R"(C:\..\x.jpg)"},
        PathCase{uR"(C:\photos\.hidden\a.jpg)", R"(C:\photos\.hidden\a.jpg)"},
        PathCase{uR"(C:\photos\..data\a.jpg)", R"(C:\photos\..data\a.jpg)"},
        PathCase{uR"(\\server\share\img.tga)", R"(\\server\share\img.tga)"},
        PathCase{uR"(C:\photos\)", R"(C:\photos)"},
        PathCase{uR"(C:\)", "C:"},
        PathCase{uR"(\)", ""},
        PathCase{u"", ""},
        PathCase{u"/home/user//pic.png", R"(\home\user\pic.png)"},
        // ".." at the start, or after the first name of a relative path, has nothing to undo.
        PathCase{uR"(..\a.jpg)", R"(..\a.jpg)"},
        PathCase{uR"(..\..\a.jpg)", R"(..\..\a.jpg)"},
        PathCase{uR"(\..\a.jpg)", R"(\..\a.jpg)"},
        PathCase{uR"(a\..\b.jpg)", R"(a\..\b.jpg)"},
        PathCase{uR"(a\..\..\b.jpg)", R"(a\..\..\b.jpg)"},
        PathCase{uR"(\a\b\c\..\..\d)", R"(\a\d)"},
        PathCase{uR"(.\a\.\b\.)", R"(.\a\b)"},
        // At the ".." step a "." is an ordinary component.
        PathCase{uR"(\a\.\..\x)", R"(\a\x)"},
        // Macros expand to the built-in resolver's empty answers.
        PathCase{uR"(~\photos\a.tga)", R"(\photos\a.tga)"},
        PathCase{u"~photos", "photos"},
        PathCase{u"$DATA_ROOT::textures/b.dds", R"(\textures\b.dds)"},
        PathCase{u"$DATA_EFFECTS::fx\\a.png", R"(\fx\a.png)"},
        PathCase{u"$MY_DOCUMENTS::a.png", R"(\a.png)"},
        PathCase{u"$MY_APP_DOCUMENTS::a.png", R"(\a.png)"},
        PathCase{u"$MY_DOCUMENTS::", ""},
        // Only at position 0, and only one per path.
        PathCase{u"x$DATA_ROOT::a.png", "x$DATA_ROOT::a.png"},
        PathCase{uR"(photos\$MY_DOCUMENTS::a.png)", R"(photos\$MY_DOCUMENTS::a.png)"},
        PathCase{u" $DATA_ROOT::a.png", " $DATA_ROOT::a.png"},
        PathCase{u"~$DATA_ROOT::a.png", "$DATA_ROOT::a.png"},
        PathCase{u"$data_root::a.png", "$data_root::a.png"}));

TEST(FileName, HoldsFiveHundredElevenCharactersAndRefusesFiveHundredTwelve) {
  // The longest name that fits: one unit of the buffer is kept for the terminator.
  const std::u16string longest(kFileNameChars - 1, u'a');
  const basalt::ZoFileName held(longest.c_str());
  EXPECT_TRUE(held.Fits());
  EXPECT_EQ(std::u16string(held.Text()), longest);
  EXPECT_EQ(held.Text()[kFileNameChars - 1], 0);
  EXPECT_EQ(Resolved(longest), std::string(kFileNameChars - 1, 'a'));

  const std::u16string tooLong(kFileNameChars, u'a');
  const basalt::ZoFileName refused(tooLong.c_str());
  EXPECT_FALSE(refused.Fits());
  // A refused name reads as empty, just as a null one does, so only Fits tells the two apart.
  EXPECT_TRUE(refused.Empty());
  EXPECT_EQ(Resolved(tooLong), "<refused>");
}

TEST(FileName, NullIsEmpty) {
  const basalt::ZoFileName name(nullptr);
  EXPECT_TRUE(name.Fits());
  EXPECT_TRUE(name.Empty());
}

TEST(FileName, ExpansionThatDoesNotFitTheTargetIsRefused) {
  char16_t target[8];
  // Filled with a visible character, so that the all-zero check proves the refusal cleared the
  // whole target and left no partial text.
  std::fill(std::begin(target), std::end(target), u'x');
  EXPECT_FALSE(basalt::ExpandPathMacros(u"abcdefgh", target, 8, true));
  EXPECT_TRUE(std::all_of(std::begin(target), std::end(target), [](char16_t c) { return c == 0; }));
  // Seven characters and the terminator fill the eight units exactly; the eight characters above
  // would need nine.
  EXPECT_TRUE(basalt::ExpandPathMacros(u"abcdefg", target, 8, true));
  EXPECT_EQ(std::u16string(target), u"abcdefg");
}

TEST(FileName, NormalisePathWorksInPlace) {
  char16_t path[kFileNameChars] = {};
  const std::u16string text = uR"(C:\a\\b\..\c\)";
  std::copy(text.begin(), text.end(), path);
  // The doubled separator goes, b is undone by "..", and the last separator is dropped. The 13
  // characters shrink to 6, so units 6 to 12 still hold old text unless they are cleared.
  ASSERT_TRUE(basalt::NormalisePath(path));
  EXPECT_EQ(std::u16string(path), uR"(C:\a\c)");
  EXPECT_TRUE(std::all_of(path + 6, path + kFileNameChars, [](char16_t c) { return c == 0; }));

  std::fill(std::begin(path), std::end(path), u'/');
  EXPECT_FALSE(basalt::NormalisePath(path)) << "no terminator within a name buffer";
  // A refusal here leaves the buffer alone: the slash has not even been turned into a backslash.
  EXPECT_EQ(path[0], u'/');
}

// A backslash at index 0 is no place to cut, so \file.jpg comes back whole. Forward slashes do not
// count either, which is why a/b is unchanged: the path has to be normalised first for its folder
// to be found.
TEST(FileName, PathFolderCutsAtTheLastBackslashAfterTheFirstCharacter) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {uR"(C:\dir\file.jpg)", uR"(C:\dir)"},
      {uR"(\file.jpg)", uR"(\file.jpg)"},
      {u"file.jpg", u"file.jpg"},
      {uR"(C:\)", u"C:"},
      {u"a/b", u"a/b"},
      {u"", u""},
  };
  for (const auto& [path, folder] : cases) {
    char16_t out[kFileNameChars];
    ASSERT_EQ(basalt::PathFolder(path, out), out);
    EXPECT_EQ(std::u16string(out), folder) << basalt::NarrowCopyOf(path);
  }
  // One character too many for a name buffer: the result is null and out is emptied, not filled
  // with a cut path.
  const std::u16string tooLong(kFileNameChars, u'a');
  char16_t out[kFileNameChars];
  EXPECT_EQ(basalt::PathFolder(tooLong.c_str(), out), nullptr);
  EXPECT_EQ(out[0], 0);
}

TEST(NativeFileName, TurnsSeparatorsAndEncodesUtf8) {
  // The last character is a surrogate pair in UTF-16 and must come out as one four-byte sequence,
  // not as two encoded halves.
  EXPECT_EQ(basalt::NativeFileName(u"\\tmp\\caf\u00e9\\\U0001F600.png"),
            "/tmp/caf\xC3\xA9/\xF0\x9F\x98\x80.png");
  const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_FALSE(basalt::NativeFileName(loneSurrogate).has_value());
}

TEST(NativeFileName, EightBitNamesMustBeUtf8) {
  EXPECT_EQ(basalt::WideFileName("caf\xC3\xA9"), std::u16string(u"caf\u00e9"));
  // 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence that is missing here, so no
  // name is returned.
  EXPECT_FALSE(basalt::WideFileName("caf\xE9").has_value());
}

// A resolver of the test's own, which records every key it is asked.
class TestResolver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The maps outlive each test, so answers and keys of an earlier test must go before this one
    // starts.
    Answers().clear();
    Keys().clear();
    previous_ = basalt::InstallPathResolver(&Answer);
  }
  void TearDown() override { basalt::InstallPathResolver(previous_); }

  // Static because the resolver is a plain function pointer: Answer has no fixture object from
  // which to reach its data.
  static std::map<std::u16string, std::u16string>& Answers() {
    static std::map<std::u16string, std::u16string> answers;
    return answers;
  }
  static std::vector<std::u16string>& Keys() {
    static std::vector<std::u16string> keys;
    return keys;
  }

 private:
  // Unknown keys get null, which counts as no answer.
  static const char16_t* Answer(const char16_t* key) {
    Keys().push_back(key);
    const auto found = Answers().find(key);
    // The pointer leads into the string held by the map, so it stays good only until that answer
    // is changed or cleared.
    return found == Answers().end() ? nullptr : found->second.c_str();
  }

  basalt::PathResolver previous_ = nullptr;
};

TEST_F(TestResolver, IsAskedForTheRedirectOfTheNormalisedPath) {
  EXPECT_EQ(Resolved(u"C:/a/./b.jpg"), R"(C:\a\b.jpg)");
  // A path without a macro costs one question, and its key holds the path after "/" and "." have
  // been dealt with.
  ASSERT_EQ(Keys().size(), 1u);
  EXPECT_EQ(Keys()[0], uR"($REDIRECT::C:\a\b.jpg)");
}

// The answer is not normalised again: its slashes, doubled separator and "." all survive. With
// redirect off, the same path keeps its own normalised text.
TEST_F(TestResolver, RedirectAnswerReplacesTheWholePathUnchanged) {
  Answers()[uR"($REDIRECT::\photos\a.jpg)"] = u"D:/elsewhere//./b.jpg";
  EXPECT_EQ(Resolved(u"/photos/a.jpg"), "D:/elsewhere//./b.jpg");
  EXPECT_EQ(Resolved(u"/photos/a.jpg", false), R"(\photos\a.jpg)");
}

TEST_F(TestResolver, MacroAnswersAreUsedWhole) {
  Answers()[u"$DATA_ROOT::"] = u"/data";
  Answers()[u"$MY_DOCUMENTS::"] = u"D";
  // "~" asks for the same key as $DATA_ROOT::, but adds no separator, so ~x.tga runs straight on
  // into \datax.tga. The $ form puts one in, and a backslash already there does not lead to two.
  // The slash in the answer is normalised with the rest.
  EXPECT_EQ(Resolved(u"~/x.tga"), R"(\data\x.tga)");
  EXPECT_EQ(Resolved(u"~x.tga"), R"(\datax.tga)");
  EXPECT_EQ(Resolved(u"$DATA_ROOT::x.tga"), R"(\data\x.tga)");
  EXPECT_EQ(Resolved(u"$DATA_ROOT::\\x.tga"), R"(\data\x.tga)");
  // A one-character answer is read no further than its terminator.
  EXPECT_EQ(Resolved(u"$MY_DOCUMENTS::a.png"), R"(D\a.png)");
  // The macro's key is the last one asked, so no redirect question follows once a macro has been
  // answered.
  EXPECT_EQ(Keys().back(), u"$MY_DOCUMENTS::");
}

TEST_F(TestResolver, AnswersThatDoNotFitAreRefused) {
  // An answer of this length leaves no room for its terminator, whether it comes from a macro or a
  // redirect.
  Answers()[u"$DATA_ROOT::"] = std::u16string(kFileNameChars, u'r');
  Answers()[u"$DATA_EFFECTS::"] = std::u16string(300, u'e');
  Answers()[uR"($REDIRECT::long)"] = std::u16string(kFileNameChars, u'l');
  EXPECT_EQ(Resolved(u"~a"), "<refused>");
  EXPECT_EQ(Resolved(u"$DATA_ROOT::a"), "<refused>");
  EXPECT_EQ(Resolved(u"long"), "<refused>");
  // Each part fits, the join does not: refused rather than cut.
  EXPECT_EQ(Resolved(u"$DATA_EFFECTS::" + std::u16string(300, u'f')), "<refused>");
  // 300 + 1 + 200 makes 501 characters, which fits; the join above would need 601.
  EXPECT_EQ(Resolved(u"$DATA_EFFECTS::" + std::u16string(200, u'f')),
            std::string(300, 'e') + "\\" + std::string(200, 'f'));
}

}  // namespace
