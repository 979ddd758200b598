// The two JSON helpers of the request and response objects: decoding a string's raw content and
// telling whether a text is one complete JSON value.

#include <gtest/gtest.h>

#include "json/qorJSON.h"

using namespace qor;

namespace {

// FRaw is the content between a JSON string's quotes, and FText is the bytes DecodeJSONString
// should produce. FName labels the case.
struct TDecodeCase {
  const char* FName;
  std::string FRaw;
  std::string FText;
};

// GoogleTest finds this overload through argument-dependent lookup and prints the case by its
// label instead of by its bytes.
void PrintTo(const TDecodeCase& c, std::ostream* os) { *os << c.FName; }

class DecodeTest : public testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeTest, RawContentToUtf8) { EXPECT_EQ(DecodeJSONString(GetParam().FRaw), GetParam().FText); }

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTest,
    testing::Values(TDecodeCase{"Plain", "hello", "hello"}, TDecodeCase{"Empty", "", ""},
                    TDecodeCase{"Simple", R"(\n\"\\\/\b\f\r\t)", "\n\"\\/\b\f\r\t"},
                    TDecodeCase{"LatinSmall", R"(caf\u00e9)", "caf\xC3\xA9"},
                    TDecodeCase{"UpperHex", R"(\u00C9)", "\xC3\x89"},
                    TDecodeCase{"ThreeBytes", R"(\u20ac)", "\xE2\x82\xAC"},
                    TDecodeCase{"SurrogatePair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
                    TDecodeCase{"NulCharacter", R"(a\u0000b)", std::string("a\0b", 3)},
                    TDecodeCase{"UnknownEscapeKept", R"(a\qb)", R"(a\qb)"},
                    TDecodeCase{"ShortUnicodeKept", R"(\u12)", R"(\u12)"},
                    TDecodeCase{"NonHexUnicodeKept", R"(\u12G4x)", R"(\u12G4x)"},
                    TDecodeCase{"LoneHighSurrogateKept", R"(\ud83dx)", R"(\ud83dx)"},
                    TDecodeCase{"LoneLowSurrogateKept", R"(\ude00)", R"(\ude00)"},
                    TDecodeCase{"HighThenNonSurrogate", R"(\ud83d\u0041)", R"(\ud83dA)"},
                    TDecodeCase{"TrailingBackslashKept", "ab\\", "ab\\"},
                    TDecodeCase{"EscapedBackslashThenU", R"(\\u0041)", R"(\u0041)"},
                    TDecodeCase{"RawUtf8Untouched", "\xC3\xA9\xFF", "\xC3\xA9\xFF"}));

// EscapeJSONString followed by DecodeJSONString gives back the original bytes, including a quote,
// a slash, a backslash, a tab, a control byte and multibyte UTF-8.
TEST(Decode, UndoesTheEscapeTransform) {
  const std::string text = "Quote \" slash / back \\ tab \t bell \x07 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 end";
  EXPECT_EQ(DecodeJSONString(EscapeJSONString(text)), text);
}

struct TValidCase {
  std::string FText;
  bool FValid;
};

// The texts hold control characters and high bytes, so they are printed quoted and escaped through
// PrintToString.
void PrintTo(const TValidCase& c, std::ostream* os) { *os << testing::PrintToString(c.FText); }

class ValidTest : public testing::TestWithParam<TValidCase> {};

// IsValidJSON is strict: the whole text must be exactly one value, with only JSON whitespace
// around it.
TEST_P(ValidTest, OneCompleteValue) { EXPECT_EQ(IsValidJSON(GetParam().FText), GetParam().FValid); }

// Scalars at the top level, whitespace around the value and duplicate names are all accepted.
INSTANTIATE_TEST_SUITE_P(
    Valid, ValidTest,
    testing::Values(TValidCase{"{}", true}, TValidCase{"[]", true}, TValidCase{" \t\r\n{ } \n", true},
                    TValidCase{R"({"a":[1,-2.5e+3,0,0.1E2,true,false,null,"x\n\u00e9\""]})", true},
                    TValidCase{R"([{"a":{}},[[]],""])", true}, TValidCase{"\"text\"", true},
                    TValidCase{"42", true}, TValidCase{"-0", true}, TValidCase{"null", true},
                    TValidCase{"[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]", true},
                    TValidCase{R"({"a":1,"a":2})", true}));

// These are rejected: trailing or missing commas, leading zeros, bare or mixed-case words,
// comments, raw newlines in strings, bad escapes, invalid UTF-8, a byte order mark, a vertical
// tab, a trailing NUL, mismatched brackets and a second value.
INSTANTIATE_TEST_SUITE_P(
    Invalid, ValidTest,
    testing::Values(TValidCase{"", false}, TValidCase{"   ", false}, TValidCase{"{", false},
                    TValidCase{R"({"a":1,})", false}, TValidCase{"[1,]", false}, TValidCase{"[,1]", false},
                    TValidCase{R"({"a":1 "b":2})", false}, TValidCase{"[1 2]", false},
                    TValidCase{"{a:1}", false}, TValidCase{R"({"a"})", false}, TValidCase{R"({"a":})", false},
                    TValidCase{"[TRUE]", false}, TValidCase{"[nul]", false}, TValidCase{"[+1]", false},
                    TValidCase{"[01]", false}, TValidCase{"[1.]", false}, TValidCase{"[.5]", false},
                    TValidCase{"[1e]", false}, TValidCase{"[-]", false}, TValidCase{"{} {}", false},
                    TValidCase{"[1] x", false}, TValidCase{"# c\n[1]", false}, TValidCase{"[\"a\nb\"]", false},
                    TValidCase{R"(["\x"])", false}, TValidCase{R"(["\u12"])", false},
                    TValidCase{R"(["abc)", false}, TValidCase{"[\"\xFF\"]", false},
                    TValidCase{"[\"\xC3\"]", false}, TValidCase{"[\"\xED\xA0\x80\"]", false},
                    TValidCase{"[\"\xC0\xAF\"]", false}, TValidCase{"\xEF\xBB\xBF[1]", false},
                    TValidCase{"[1]\v", false}, TValidCase{std::string("[1]\0", 4), false},
                    TValidCase{"{\"a\":[}", false}, TValidCase{"[}", false}, TValidCase{"{]", false}));

// Nesting to exactly kqorJSONMaxDepth is accepted and one level more is rejected. 100000 unclosed
// brackets are rejected as well.
TEST(Valid, NestingUpToTheLimit) {
  const int depth = kqorJSONMaxDepth;
  EXPECT_TRUE(IsValidJSON(std::string(depth, '[') + std::string(depth, ']')));
  EXPECT_FALSE(IsValidJSON(std::string(depth + 1, '[') + std::string(depth + 1, ']')));
  EXPECT_FALSE(IsValidJSON(std::string(100000, '[')));
}

}  // namespace
