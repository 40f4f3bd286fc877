/*
 * Tests the text helpers: GBK and UTF-16 conversion through CStringUtil and the free functions,
 * search-and-replace, slash and case normalising, splitting, trimming, tag extraction, file
 * extensions, number and time text, random text, version comparison, IPv4 checks and double-byte
 * detection. Each test stands alone and shares only the two constants below. The conversion
 * expectations assume ANSI code page 936, which the first test reports on its own.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/text.h"

namespace {

// "防入侵" in GBK and UTF-16.
const std::string kGbk = "\xB7\xC0\xC8\xEB\xC7\xD6";
const std::wstring kWide = L"\x9632\x5165\x4FB5";

// Every GBK expectation below holds only under ANSI code page 936, so a wrong environment shows up
// here as a single clear failure.
TEST(Conversion, RunsUnderTheTargetCodePage) { EXPECT_EQ(::GetACP(), 936u); }

TEST(Conversion, ChineseTextRoundTripsThroughGbk) {
    CStringUtil util;
    EXPECT_EQ(util.MultiToWide(kGbk), kWide);
    EXPECT_EQ(util.WideToMulti(kWide), kGbk);
    // ASCII bytes after the double-byte pairs pass through unchanged, so the result is the wide
    // text followed by L"abc".
    EXPECT_EQ(GbkToWide(kGbk + "abc"), kWide + L"abc");
    EXPECT_EQ(GbkToWide(""), L"");
    EXPECT_EQ(util.WideToMulti(L""), "");
}

TEST(Conversion, CharacterOutsideGbkBecomesTheReplacementCharacter) {
    CStringUtil util;
    // U+0E01 (Thai) has no GBK form: the converter substitutes its default character.
    std::string narrow = util.WideToMulti(L"a\x0E01" L"b");
    EXPECT_EQ(narrow, "a?b");
}

TEST(Conversion, StopsAtAnEmbeddedZero) {
    CStringUtil util;
    // The explicit length of 5 keeps "cd" in the string, yet the conversion still ends at the zero
    // byte.
    EXPECT_EQ(util.MultiToWide(std::string("ab\0cd", 5)), L"ab");
}

// ReplaceAll edits its second argument in place and returns whether anything was replaced. In
// "aaaaa", "aa" matches at 0 and 2 and the single "a" left over stays, giving "bba". In the last
// case, a pair of backslashes followed by a single one becomes one backslash plus the untouched
// single one.
TEST(ReplaceAll, Cases) {
    struct Case {
        std::string find, text, replacement, expected;
        bool changed;
    } cases[] = {
        {"a", "banana", "a", "banana", false},  // replacement equal to the text searched for
        {"", "banana", "x", "banana", false},
        {"q", "banana", "x", "banana", false},
        {"an", "banana", "", "ba", true},
        {"aa", "aaaaa", "b", "bba", true},  // never overlapping, left to right
        {"\\\\", "a\\\\\\b", "\\", "a\\\\b", true},
    };
    for (const Case& c : cases) {
        // Each case works on a copy so the table's own text stays intact for the failure message.
        std::string text = c.text;
        EXPECT_EQ(ReplaceAll(c.find, text, c.replacement), c.changed) << c.find << " in " << c.text;
        EXPECT_EQ(text, c.expected) << c.find << " in " << c.text;
    }
    // ReplacedCopy takes the text first and then the search string, unlike ReplaceAll, and leaves
    // its input unchanged.
    EXPECT_EQ(ReplacedCopy("x.y.z", ".", "::"), "x::y::z");
}

TEST(NormalizeSlashes, ForwardAndDoubledSlashes) {
    EXPECT_EQ(NormalizeSlashes("C:/a//b/c.txt"), "C:\\a\\b\\c.txt");
    // Three backslashes become two because the doubled pair is merged in one pass and the result
    // is not scanned again.
    EXPECT_EQ(NormalizeSlashes("a\\\\\\b"), "a\\\\b");  // three become two: one pass
}

TEST(CaseFolding, OnlyAsciiLettersChange) {
    // The bytes of kGbk are all above 0x7F and stay as they are; only ASCII letters change case.
    EXPECT_EQ(LowerCopy("OrmVEX.EXE" + kGbk), "ormvex.exe" + kGbk);
    EXPECT_EQ(UpperCopy("ormvex" + kGbk), "ORMVEX" + kGbk);
    std::string s = "AbC";
    ToLowerInPlace(s);
    EXPECT_EQ(s, "abc");
}

TEST(SplitText, Cases) {
    // The stale entry shows that SplitText clears its output before filling it.
    std::vector<std::string> pieces{"stale"};
    // With 1, empty pieces are dropped ("a", "b"); with 0 they are kept, so "a,,b" gives three
    // pieces.
    EXPECT_EQ(SplitText("a,,b", ",", 1, pieces), 2u);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitText("a,,b", ",", 0, pieces), 3u);
    // An empty separator yields no pieces and still empties the vector.
    EXPECT_EQ(SplitText("a,b", "", 1, pieces), 0u);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(SplitText("", ",", 1, pieces), 0u);
    EXPECT_EQ(SplitText("one  two   three", " ", 1, pieces), 3u);
    EXPECT_EQ(SplitText("1..2", ".", 1, pieces), 2u);
    // A multi-character separator works, and the trailing separator adds no empty last piece.
    EXPECT_EQ(SplitText("ab<>cd<>", "<>", 1, pieces), 2u);
}

TEST(TrimSpace, Cases) {
    EXPECT_EQ(TrimSpace("\t\r\n "), "");
    EXPECT_EQ(TrimSpace(""), "");
    EXPECT_EQ(TrimSpace("  a b\r\n"), "a b");
    // Vertical tab and form feed count as space, as do tab, CR, LF and blank.
    EXPECT_EQ(TrimSpace("\x0b" "x" "\x0c"), "x");
}

TEST(TextBetween, Cases) {
    EXPECT_EQ(TextBetween("<a>1</a><a>2</a>", "<a>", "</a>"), "1");
    EXPECT_EQ(TextBetween("<a>1", "<a>", "</a>"), "");
    // The end tag is searched only after the start tag, so the leading "</a>" is skipped.
    EXPECT_EQ(TextBetween("</a><a>x</a>", "<a>", "</a>"), "x");  // end tag searched behind the start
    // Empty markers on both sides return the whole text, while an empty start with a real end
    // returns nothing.
    EXPECT_EQ(TextBetween("abc", "", ""), "abc");
    EXPECT_EQ(TextBetween("abc", "", "c"), "");
    EXPECT_EQ(TextBetween("", "<a>", "</a>"), "");
    EXPECT_EQ(TextBetween("<data><port>80</port></data>", "<port>", "</port>"), "80");
    // The explicit length of 10 keeps the zero byte, and the result keeps it too, so extraction
    // uses the full string length.
    EXPECT_EQ(TextBetween(std::string("<a>x\0y</a>", 10), "<a>", "</a>"), std::string("x\0y", 3));
}

TEST(FileExtension, Cases) {
    // A dot in a folder name does not count, because the extension is looked for only after the
    // last separator.
    EXPECT_EQ(FileExtension("C:\\a.dir\\file"), "");
    EXPECT_EQ(FileExtension("C:\\x\\b.LNK"), "LNK");
    // Forward slashes also count as separators, and the case of the extension is kept (see "LNK").
    EXPECT_EQ(FileExtension("a/b.tar.gz"), "gz");
    EXPECT_EQ(FileExtension("name."), "");
}

TEST(Numbers, Formatting) {
    EXPECT_EQ(IntText(-5), "-5");
    EXPECT_EQ(UIntText(4294967295u), "4294967295");
    EXPECT_TRUE(IsDigitsText(NowSecondsText()));
    // The current time in seconds is at least ten digits long.
    EXPECT_GE(NowSecondsText().size(), 10u);
}

TEST(Numbers, StampLayout) {
    const std::string stamp = NowStampText();
    // The separator positions imply the layout "yyyy-mm-dd hh:mm:ss".
    ASSERT_EQ(stamp.size(), 19u) << stamp;
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[7], '-');
    EXPECT_EQ(stamp[10], ' ');
    EXPECT_EQ(stamp[13], ':');
    EXPECT_EQ(stamp[16], ':');
}

TEST(RandomText, AlphabetAndLength) {
    // With true, the alphabet is digits only; RandomText8 draws from letters and digits.
    EXPECT_EQ(RandomText(0, false), "");
    const std::string digits = RandomText(200, true);
    EXPECT_EQ(digits.size(), 200u);
    EXPECT_TRUE(IsDigitsText(digits));
    const std::string any = RandomText8();
    EXPECT_EQ(any.size(), 8u);
    for (char c : any) EXPECT_TRUE(isalnum(static_cast<unsigned char>(c))) << any;
}

TEST(IsNewerVersion, Cases) {
    struct Case {
        const char *a, *b;
        bool newer;
    } cases[] = {
        {"1.0.0.10", "1.0.0.9", true}, {"1.2", "1.2", false},   {"", "1.0", true},
        {"1.0", "", true},             {"2.0.0", "2", true},    {"2", "2.0.0", false},
        {"1.1.0", "1.0.9", true},      {"1.1.0", "1.1", true},  {"1.1.0", "1.1.1", false},
        {" 1.2 ", "1.2", false},       {"07", "7", false},      {"1..2", "1.1", true},
        {"1.0.0.0.9", "1.0.0.0.1", false},  // only four parts count
    };
    // An empty version is newer than either side. Trailing parts count ("2.0.0" beats "2"), and
    // leading zeros and surrounding blanks do not. Only the first four parts are compared.
    for (const Case& c : cases) EXPECT_EQ(IsNewerVersion(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(IsIPv4Text, Cases) {
    EXPECT_TRUE(IsIPv4Text("203.0.113.7"));
    EXPECT_TRUE(IsIPv4Text("0.0.0.0"));
    EXPECT_TRUE(IsIPv4Text("255.255.255.255"));
    // The rejects cover a part above 255, too few or too many parts, empty parts, a non-digit, a
    // sign and an over-long number.
    for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.5", ".1.2.3", "1.2.3.4.", "1.2.3.x", "1", "",
                            "1.2.3.-4", "1.2.3.99999999999"})
        EXPECT_FALSE(IsIPv4Text(bad)) << bad;
}

TEST(HasDoubleByteText, Cases) {
    EXPECT_TRUE(HasDoubleByteText("D:\\" + kGbk));
    EXPECT_FALSE(HasDoubleByteText("D:\\ormvex"));
    // A lone lead byte with no trail byte does not count as double-byte text.
    EXPECT_FALSE(HasDoubleByteText("\xB7"));
    EXPECT_FALSE(HasDoubleByteText(std::string("a\0\xB7\xC0", 4)));  // stops at the zero byte
}

}  // namespace
