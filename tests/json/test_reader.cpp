// The tolerant reader: what a text leaves in the document, and that no input breaks it.

#include <gtest/gtest.h>

#include <string>

#include "json/qorJSON.h"

using namespace qor;

namespace {

// Each case is read into a fresh document and compared by its compact Text, so only the content
// that survived the read matters.
std::string ReadBack(std::string_view aText) {
  TqorJSON document;
  document.Read(aText);
  return document.Text();
}

// FInput is the text given to Read, and FName labels the case.
struct TReadCase {
  const char* FName;
  std::string FInput;
  std::string FText;  // the document's Text after reading
};

// Prints the case by its label, since many inputs hold control or high bytes.
void PrintTo(const TReadCase& c, std::ostream* os) { *os << c.FName; }

class ReadTextTest : public testing::TestWithParam<TReadCase> {};

// The input is streamed on failure so the offending text can be seen beside its label.
TEST_P(ReadTextTest, DocumentWritesBackAs) {
  EXPECT_EQ(ReadBack(GetParam().FInput), GetParam().FText) << "input: " << GetParam().FInput;
}

// The reader repairs missing and trailing commas, accepts literals in any case, and skips #
// comments to the end of the line. At a malformed spot it stops the open containers and keeps what
// they already held. Bare scalars, empty text and a leading byte order mark leave "{}". Escapes
// and number spellings are kept as written.
INSTANTIATE_TEST_SUITE_P(
    Tolerance, ReadTextTest,
    testing::Values(
        TReadCase{"MissingComma", R"({"a":1 "b":2})", R"({"a":1,"b":2})"},
        TReadCase{"TrailingComma", R"({"a":1,"b":2,})", R"({"a":1,"b":2})"},
        TReadCase{"ArrayTrailingComma", "[1,2,]", "[1,2]"},
        TReadCase{"ArrayLeadingComma", "[,1]", "[]"},
        TReadCase{"ArrayMissingComma", "[1 2 \"x\"]", "[1,2,\"x\"]"},
        TReadCase{"LiteralsAnyCase", R"({"a":NULL,"b":False,"c":tRuE})", R"({"a":null,"b":false,"c":true})"},
        TReadCase{"LiteralFollowedByJunk", "[trueX]", "[true]"},
        TReadCase{"Comment", "{ # note\n\"a\":1}", R"({"a":1})"},
        TReadCase{"CommentAfterValue", "[1 # one\n,2]", "[1,2]"},
        TReadCase{"CommentAtEndFailsObject", "{\"a\":1 # no end", R"({"a":1})"},
        TReadCase{"VerticalTabFails", "{\"a\":1,\v\"b\":2}", R"({"a":1})"},
        TReadCase{"NoBreakSpaceFails", "{\"a\":1,\xC2\xA0\"b\":2}", R"({"a":1})"},
        TReadCase{"PartialNested", R"({"a":1,"b":{"c":2,"d":)", R"({"a":1,"b":{"c":2}})"},
        TReadCase{"PartialArrayInArray", "[1,[2,[3,", "[1,[2,[3]]]"},
        TReadCase{"EscapedBackslashBeforeComma", R"({"a":"x\\","b":1})", R"({"a":"x\\","b":1})"},
        TReadCase{"EscapesKeptAsWritten", R"({"a":"x\n\u00e9\/"})", R"({"a":"x\n\u00e9\/"})"},
        TReadCase{"WhitespaceDropped", R"({ "a" : [ 1, 2.50, "x\n\u00e9" ], "b" : null, "c" : { } })",
                  R"({"a":[1,2.50,"x\n\u00e9"],"b":null,"c":{}})"},
        TReadCase{"TopLevelArray", R"([1, "a", true, null, {"b": []}])", R"([1,"a",true,null,{"b":[]}])"},
        TReadCase{"BareString", R"("text")", "{}"},
        TReadCase{"BareNumber", "42", "{}"},
        TReadCase{"EmptyText", "", "{}"},
        TReadCase{"LeadingBlankBeforeArray", " [1]", "{}"},
        TReadCase{"LeadingBlankBeforeObject", " \n{\"a\":1}", R"({"a":1})"},
        TReadCase{"ByteOrderMark", "\xEF\xBB\xBF{\"a\":1}", "{}"},
        TReadCase{"TextAfterEndIgnored", R"({"a":1} {"b":2})", R"({"a":1})"},
        TReadCase{"DuplicatesKept", R"({"a":1,"a":2})", R"({"a":1,"a":2})"},
        TReadCase{"EmptyNames", R"({"":[1],"":{"":2}})", R"({"":[1],"":{"":2}})"},
        TReadCase{"DoubleCommaFails", R"({"a":1,,"b":2})", R"({"a":1})"},
        TReadCase{"MissingColonFails", R"({"a" 1,"b":2})", "{}"},
        TReadCase{"UnterminatedString", R"({"a":1,"b":"xyz)", R"({"a":1})"},
        TReadCase{"ShortUnicodeEscapeFails", R"({"a":1,"b":"\u12"})", R"({"a":1})"},
        TReadCase{"UnicodeEscapeNotChecked", R"({"a":"\uZZZZ"})", R"({"a":"\uZZZZ"})"},
        TReadCase{"BareWordTrueAsName", R"({true:1,FALSE:2})", R"({"ru":1,"ALS":2})"},
        TReadCase{"OtherBareWordFails", R"({"a":1,abc:2})", R"({"a":1})"}));

// Numbers are stored as written; malformed ones fail the container at that spot.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadTextTest,
    testing::Values(TReadCase{"LeadingPlus", "[+1]", "[+1]"}, TReadCase{"LeadingZeros", "[00,007]", "[00,007]"},
                    TReadCase{"Exponent", "[-0.50E+03,1e5,2E-1]", "[-0.50E+03,1e5,2E-1]"},
                    TReadCase{"TrailingDot", "[1,1.]", "[1]"}, TReadCase{"SignOnly", "[1,-]", "[1]"},
                    TReadCase{"ExponentWithoutDigits", "[1,1e]", "[1]"},
                    TReadCase{"LeadingDot", "[1,.5]", "[1]"},
                    TReadCase{"LongNumber", "[" + std::string(5000, '7') + "]", "[" + std::string(5000, '7') + "]"},
                    TReadCase{"DigitRunsOfEveryLength",
                              "[1,12,123,1234,12345,123456,1234567,12345678,123456789,1234567890123456789,"
                              "12345678.12345678e12345678,-0.0069292834,7]",
                              "[1,12,123,1234,12345,123456,1234567,12345678,123456789,1234567890123456789,"
                              "12345678.12345678e12345678,-0.0069292834,7]"},
                    TReadCase{"DigitsEndAtAnyCharacter", "[12345678:1,123456789/1]", "[12345678]"},
                    TReadCase{"DigitsBeforeHighByte", "[1234567\xB9,2]", "[1234567]"},
                    TReadCase{"DigitsBeforeColonInLongRun", "[1234567890:]", "[1234567890]"}));

// Every unescaped quote closes a string, whatever follows it.
INSTANTIATE_TEST_SUITE_P(
    StringEnd, ReadTextTest,
    testing::Values(TReadCase{"EscapedBackslashThenBlank", R"({"a":"x\\" ,"b":1})", R"({"a":"x\\","b":1})"},
                    TReadCase{"EscapedBackslashThenColonInName", R"({"k\\" :"v"})", R"({"k\\":"v"})"},
                    TReadCase{"EscapedQuoteDoesNotClose", R"({"a":"say \"hi\"" ,"b":1})",
                              R"({"a":"say \"hi\"","b":1})"},
                    TReadCase{"ThreeBackslashesAndQuote", R"({"a":"x\\\"y","b":1})", R"({"a":"x\\\"y","b":1})"}));

// Nodes keep the raw text read. The string keeps its backslashes, "1.50" keeps its trailing zero,
// TRUE becomes "true" and null reads as "null", unlike the empty value a name-only AddPair stores.
TEST(Reader, ExampleGivesNodesOfEachKindWithRawText) {
  TqorJSON document;
  document.Read(R"({"text":"say \"hi\"","n":1.50,"ok":TRUE,"items":[{"id":1},{"id":2}],"none":null})");
  ASSERT_EQ(document.Count(), 5);
  EXPECT_FALSE(document.IsArray());

  struct TExpected {
    const char* FName;
    TqorJSONtype FType;
    const char* FValue;
  };
  const TExpected expected[] = {{"text", TqorJSONtype::qorJSONString, R"(say \"hi\")"},
                                {"n", TqorJSONtype::qorJSONNumber, "1.50"},
                                {"ok", TqorJSONtype::qorJSONBoolean, "true"},
                                {"items", TqorJSONtype::qorJSONList, nullptr},
                                {"none", TqorJSONtype::qorJSONNull, "null"}};
  for (int i = 0; i < 5; ++i) {
    auto node = document.GetItem(i);
    EXPECT_EQ(node->Name(), expected[i].FName);
    EXPECT_EQ(node->JSONType(), expected[i].FType) << expected[i].FName;
    // The list row has no expected value text, so only its name and kind are checked.
    if (expected[i].FValue) {
      EXPECT_EQ(std::get<std::string>(node->Value()), expected[i].FValue);
    }
  }

  // Array elements are unnamed Object nodes, and the list's child keeps IsArray false even though
  // it was read from array text.
  auto items = document.GetNode("items");
  ASSERT_EQ(items->Count(), 2);
  EXPECT_FALSE(items->JSONObject()->IsArray());
  for (int i = 0; i < 2; ++i) {
    auto item = items->GetItem(i);
    EXPECT_EQ(item->Name(), "");
    EXPECT_EQ(item->JSONType(), TqorJSONtype::qorJSONObject);
    auto id = item->GetNode("id");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->JSONType(), TqorJSONtype::qorJSONNumber);
    EXPECT_EQ(id->ValueView(), std::to_string(i + 1));
  }
}

TEST(Reader, StringValueKeepsEscapeSequencesAsCharacters) {
  TqorJSON document;
  document.Read(R"({"a":"x\n","b":"\u00e9","c":""})");
  EXPECT_EQ(document.GetNode("a")->ValueView(), "x\\n");
  EXPECT_EQ(document.GetNode("b")->ValueView().size(), 6u);
  EXPECT_EQ(document.GetNode("c")->JSONType(), TqorJSONtype::qorJSONString);
  EXPECT_EQ(document.GetNode("c")->ValueView(), "");
}

// Both duplicate pairs are kept, and GetNode returns the first, whose raw value text is "1".
TEST(Reader, DuplicateNamesKeptAndLookupFindsTheFirst) {
  TqorJSON document;
  document.Read(R"({"k":1,"k":2})");
  EXPECT_EQ(document.Count(), 2);
  EXPECT_EQ(std::get<std::string>(document.GetNode("k")->Value()), "1");
}

// Only the document that was read gets IsArray from a leading '['. Nested lists, and the array
// inside a nested object, keep the flag false on their children.
TEST(Reader, ArrayFlagOnlyOnTheDocumentRead) {
  TqorJSON document;
  document.Read("[[1],{\"a\":[2]}]");
  EXPECT_TRUE(document.IsArray());
  EXPECT_FALSE(document.GetItem(0)->JSONObject()->IsArray());
  EXPECT_FALSE(document.GetItem(1)->GetNode("a")->JSONObject()->IsArray());

  // Each Read starts over as an object, so a later object text clears the array flag.
  document.Read("{\"a\":1}");  // a new read starts as an object again
  EXPECT_FALSE(document.IsArray());
}

// Read replaces all earlier content, but a node held outside keeps its value and name.
TEST(Reader, ReadReplacesEarlierContentButHeldNodesLive) {
  TqorJSON document;
  document.Read(R"({"old":"value that is longer than fifteen bytes"})");
  auto held = document.GetNode("old");
  document.Read(R"({"new":2})");
  EXPECT_EQ(document.Text(), R"({"new":2})");
  EXPECT_EQ(held->ValueView(), "value that is longer than fifteen bytes");
  EXPECT_EQ(held->Name(), "old");
}

// The text may live in the content that Read replaces.
TEST(Reader, ReadingAValueOfTheSameDocument) {
  TqorJSON document;
  document.Read(R"({"inner":"{true:1,false:22222222222222222}"})");
  // The view passed to Read points into a node that this same Read discards. The expected Text
  // shows the content was still read from it.
  document.Read(document.Find("inner")->ValueView());
  EXPECT_EQ(document.Text(), R"({"ru":1,"als":22222222222222222})");
}

// The broken literal "tru" is dropped together with its name "c". The object and the array that
// were still open are closed around what they already held.
TEST(Reader, PartialDocumentKeepsOpenContainersAndDropsTheBrokenScalar) {
  TqorJSON document;
  document.Read(R"({"a":[1,{"b":"x","c":tru)");
  EXPECT_EQ(document.Text(), R"({"a":[1,{"b":"x"}]})");
}

// The explicit length 14 keeps the embedded NUL bytes, which a C string would cut off. Names and
// values with NUL or non-UTF-8 bytes are stored and written back byte for byte.
TEST(Reader, NameAndValueBytesKeptAsTheyStand) {
  const std::string text = std::string("{\"n\0\xFF\":\"v\0\xC3(\"}", 14);
  TqorJSON document;
  document.Read(text);
  ASSERT_EQ(document.Count(), 1);
  EXPECT_EQ(document.GetItem(0)->Name(), std::string("n\0\xFF", 3));
  EXPECT_EQ(document.GetItem(0)->ValueView(), std::string_view("v\0\xC3(", 4));
  EXPECT_EQ(document.Text(), text);
}

// Nesting depth is bounded: the container past the limit is a malformed spot.
TEST(Reader, NestingBeyondTheLimitFailsThatContainer) {
  // Exactly kqorJSONMaxDepth levels are read in full. With one level more, the innermost container
  // fails, so the write-back has depth levels.
  const int depth = kqorJSONMaxDepth;
  TqorJSON document;
  document.Read(std::string(depth, '[') + std::string(depth, ']'));
  EXPECT_EQ(document.Text(), std::string(depth, '[') + std::string(depth, ']'));

  document.Read(std::string(depth + 1, '[') + std::string(depth + 1, ']'));
  EXPECT_EQ(document.Text(), std::string(depth, '[') + std::string(depth, ']'));

  // The outer array adds one level, so the chain fails at its innermost container. The failure
  // also ends the outer array, leaving 1 and the chain but not 2.
  document.Read("[1," + std::string(depth, '[') + std::string(depth, ']') + ",2]");
  EXPECT_EQ(document.Count(), 2) << "the sibling after the too deep one is not read";
}

// For each input, Read must return and Text must give a non-empty result: deep unclosed nesting,
// NUL bytes, 10 MiB strings with and without their closing quote, a long number, and escapes cut
// off at the end.
TEST(Reader, HostileInputsDoNotBreakIt) {
  const std::string tenMegabytes(10 * 1024 * 1024, 'x');
  struct TCase {
    const char* FName;
    std::string FInput;
  };
  const TCase cases[] = {
      {"DeepArrays", std::string(100000, '[')},
      {"DeepObjects", [] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "{\"a\":";
         return s;
       }()},
      {"NulBytes", std::string(1000, '\0')},
      {"LongString", "{\"s\":\"" + tenMegabytes + "\"}"},
      {"UnterminatedLongString", "{\"s\":\"" + tenMegabytes},
      {"LongNumber", "{\"n\":" + std::string(5000, '9') + "}"},
      {"BackslashAtEnd", "{\"s\":\"\\"},
      {"UnicodeEscapeAtEnd", "{\"s\":\"\\u00"},
  };
  // A fresh document for each case keeps one input's leftovers from affecting the next.
  for (const auto& c : cases) {
    TqorJSON document;
    document.Read(c.FInput);
    const std::string text = document.Text();
    EXPECT_FALSE(text.empty()) << c.FName;
  }
  // A complete 10 MiB string is kept in full: its ValueView has the same length as the text
  // written.
  TqorJSON document;
  document.Read("{\"s\":\"" + tenMegabytes + "\"}");
  EXPECT_EQ(document.GetNode("s")->ValueView().size(), tenMegabytes.size());
}

}  // namespace
