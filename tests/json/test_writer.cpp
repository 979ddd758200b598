// The writer: document text, node text, the number format and the escape transform.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "json/qorJSON.h"

using namespace qor;

namespace {

// One expected text per value. FloatToJSONText keeps at most 15 significant digits and writes an
// exponent as E, with no plus sign and no leading zeros. It switches to that form from an exponent
// of 15 upward or below -4, so 0.0001 stays plain while 0.00001 becomes 1E-5.
struct TNumberCase {
  double FValue;
  const char* FText;
};

class NumberFormatTest : public testing::TestWithParam<TNumberCase> {};

TEST_P(NumberFormatTest, FifteenSignificantDigits) {
  EXPECT_EQ(FloatToJSONText(GetParam().FValue), GetParam().FText);
}

// Rounding in the table: 1/3 gives 0.333333333333333, while 2/3 rounds its fifteenth digit up to
// 7. 1234567890123456 has sixteen digits, so it rounds to 1.23456789012346E15, and
// 999999999999999.9 rounds up to 1E15. Negative zero writes 0, and infinities and NaN write INF,
// -INF and NAN.
INSTANTIATE_TEST_SUITE_P(
    Examples, NumberFormatTest,
    testing::Values(TNumberCase{0.7, "0.7"}, TNumberCase{2.0, "2"}, TNumberCase{100.0, "100"},
                    TNumberCase{0.0001, "0.0001"}, TNumberCase{0.00001, "1E-5"},
                    TNumberCase{1.0 / 3, "0.333333333333333"}, TNumberCase{2.0 / 3, "0.666666666666667"},
                    TNumberCase{123456789012345.0, "123456789012345"}, TNumberCase{1.0E15, "1E15"},
                    TNumberCase{1234567890123456.0, "1.23456789012346E15"}, TNumberCase{-2.5E-10, "-2.5E-10"},
                    TNumberCase{0.0, "0"}, TNumberCase{-0.0, "0"}, TNumberCase{-1.5, "-1.5"},
                    TNumberCase{1E16, "1E16"}, TNumberCase{999999999999999.9, "1E15"},
                    TNumberCase{0.001234, "0.001234"}, TNumberCase{1.7976931348623157E308, "1.79769313486232E308"},
                    TNumberCase{5E-324, "4.94065645841247E-324"},
                    TNumberCase{std::numeric_limits<double>::infinity(), "INF"},
                    TNumberCase{-std::numeric_limits<double>::infinity(), "-INF"},
                    TNumberCase{std::numeric_limits<double>::quiet_NaN(), "NAN"}));

// One case of the escape table: FName labels the case, FInput holds UTF-8 bytes and FOutput the
// expected escaped text.
struct TEscapeCase {
  const char* FName;
  std::string FInput;
  std::string FOutput;
};

// Lets a failing case print its name rather than the raw bytes of its strings.
void PrintTo(const TEscapeCase& c, std::ostream* os) { *os << c.FName; }

class EscapeTest : public testing::TestWithParam<TEscapeCase> {};

TEST_P(EscapeTest, OneEscapePerUtf16CodeUnit) { EXPECT_EQ(EscapeJSONString(GetParam().FInput), GetParam().FOutput); }

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeTest,
    testing::Values(
        TEscapeCase{"NamedControls", "\b\t\n\f\r", R"(\b\t\n\f\r)"},
        TEscapeCase{"OtherControls", std::string("\x00\x01\x07\x0B\x0E\x1F", 6), R"(\u0000\u0001\u0007\u000B\u000E\u001F)"},
        TEscapeCase{"QuoteSlashBackslash", R"(a"b/c\d)", R"(a\"b\/c\\d)"},
        TEscapeCase{"PrintableAsciiAndDelete", "AZaz09 ~\x7F", "AZaz09 ~\x7F"},
        TEscapeCase{"TwoByteCharacter", "\xC3\xA9", R"(\u00E9)"},
        TEscapeCase{"ThreeByteCharacter", "\xE2\x82\xAC", R"(\u20AC)"},
        TEscapeCase{"BeyondBmpAsSurrogatePair", "\xF0\x9F\x98\x80", R"(\uD83D\uDE00)"},
        TEscapeCase{"InvalidBytesOneByOne", "\xFF\xC3(", R"(\u00FF\u00C3()"},
        TEscapeCase{"TruncatedSequence", "a\xE2\x82", R"(a\u00E2\u0082)"},
        TEscapeCase{"Empty", "", ""}));

// The nested list goes through JSONObject(), the document held by a node. The unnamed object added
// there writes as a bare value inside the brackets, and the integer 2 and the double 0.7 keep
// their short forms.
TEST(Writer, SampleBuiltDocument) {
  TqorJSON document;
  document.AddPair("model", "whisper-1");
  document.AddPair("n", 2);
  document.AddPair("temperature", 0.7);
  document.AddPair("stream", true);
  auto messages = document.AddArray("messages", "");
  auto message = messages->JSONObject()->AddObject("", "");
  message->JSONObject()->AddPair("role", "user");
  message->JSONObject()->AddPair("content", "Translate Audio File");
  EXPECT_EQ(document.Text(),
            R"({"model":"whisper-1","n":2,"temperature":0.7,"stream":true,)"
            R"("messages":[{"role":"user","content":"Translate Audio File"}]})");
}

// The same empty document writes {} or [] according to its array flag alone.
TEST(Writer, EmptyDocument) {
  TqorJSON document;
  EXPECT_EQ(document.Text(), "{}");
  document.SetIsArray(true);
  EXPECT_EQ(document.Text(), "[]");
}

// In an array document pairs and objects lose their names, and AddObject given only a name writes
// an empty object.
TEST(Writer, ArrayDocumentWritesNamedNodesAsBareValues) {
  TqorJSON document;
  document.SetIsArray(true);
  document.AddPair("a", 1);
  document.AddPair("b", "x");
  document.AddObject("c");
  EXPECT_EQ(document.Text(), R"([1,"x",{}])");
}

// Unlike pairs and objects, a list node keeps its name in an array document. The second argument
// of AddArray supplies the list's items as text, written back as [1,2].
TEST(Writer, NamedListKeepsItsNameInsideAnArray) {
  TqorJSON document;
  document.SetIsArray(true);
  document.AddArray("list", "[1,2]");
  EXPECT_EQ(document.Text(), R"(["list":[1,2]])");
}

// Items of a list node are bare by their place in the list, so the name x given to the pair is
// dropped.
TEST(Writer, ListItemsAreBareWhateverTheChildFlag) {
  TqorJSON document;
  auto list = document.AddArray("l");
  list->JSONObject()->AddPair("x", 1);  // a named item still writes as a bare value
  EXPECT_EQ(document.Text(), R"({"l":[1]})");
}

// The brackets follow the IsArray flag of the node's child document, not the kind of node that
// AddObject made.
TEST(Writer, ObjectNodeWhoseChildIsAnArrayUsesBrackets) {
  TqorJSON document;
  auto object = document.AddObject("o");
  object->JSONObject()->SetIsArray(true);
  object->JSONObject()->AddPair("x", 1);
  EXPECT_EQ(document.Text(), R"({"o":[1]})");
}

// FEscape is passed to SetEscapeStrings, FValue is the string given to AddPair, and FText is the
// whole expected document.
struct TStringCase {
  const char* FName;
  bool FEscape;
  std::string FValue;
  std::string FText;
};

void PrintTo(const TStringCase& c, std::ostream* os) { *os << c.FName; }

class StringValueTest : public testing::TestWithParam<TStringCase> {};

TEST_P(StringValueTest, WrittenAs) {
  TqorJSON document;
  document.SetEscapeStrings(GetParam().FEscape);
  document.AddPair("s", GetParam().FValue);
  EXPECT_EQ(document.Text(), GetParam().FText);
}

// With escaping off, a value starting with { or [ is written raw, one starting with a quote is not
// quoted again, and inner quotes stay as they are. With escaping on, quotes, slashes, line feeds
// and non-ASCII text are escaped. A value starting with { still gets no surrounding quotes, but
// its inner quotes are escaped. An empty value writes as two quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, StringValueTest,
    testing::Values(TStringCase{"RawObject", false, R"({"a":1})", R"({"s":{"a":1}})"},
                    TStringCase{"RawArray", false, "[1,2]", R"({"s":[1,2]})"},
                    TStringCase{"LeadingQuoteNotQuotedAgain", false, R"("x")", R"({"s":"x"})"},
                    TStringCase{"QuoteUnescapedByDefault", false, R"(a"b)", R"({"s":"a"b"})"},
                    TStringCase{"QuoteEscaped", true, R"(a"b)", R"({"s":"a\"b"})"},
                    TStringCase{"AccentEscapedUpperHex", true, "\xC3\xA9", R"({"s":"\u00E9"})"},
                    TStringCase{"LineFeedEscaped", true, "a\nb", R"({"s":"a\nb"})"},
                    TStringCase{"SlashEscaped", true, "a/b", R"({"s":"a\/b"})"},
                    TStringCase{"RawObjectStillRawWhenEscaping", true, R"({"a":1})", R"({"s":{\"a\":1}})"},
                    TStringCase{"Empty", false, "", R"({"s":""})"}));

// Escaping covers names as well as values.
TEST(Writer, EscapedNamesWithEscapeStringsOn) {
  TqorJSON document;
  document.SetEscapeStrings(true);
  document.AddPair("a\"b", 1);
  EXPECT_EQ(document.Text(), R"({"a\"b":1})");
}

// The locale name is copied before the next setlocale call, which may overwrite the string it
// returned. Where de_DE.UTF-8 is not installed the switch fails, and the check runs under the
// previous locale, as the failure message states. The old locale is restored either way, since
// EXPECT_EQ does not return early.
TEST(Writer, DecimalSeparatorOfTheLocaleDoesNotLeak) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  TqorJSON document;
  document.AddPair("t", 0.7);
  document.AddPair("u", 1234.5);
  EXPECT_EQ(document.Text(), R"({"t":0.7,"u":1234.5})") << (switched ? "under de_DE" : "C locale only");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// AddPair returns the new node; replacing its text with 1,5 shows that the writer turns a comma in
// number text into a point.
TEST(Writer, NumberTextWithCommaWritesPoint) {
  TqorJSON document;
  document.AddPair("n", 1)->SetValue(std::string("1,5"));
  EXPECT_EQ(document.Text(), R"({"n":1.5})");
}

// Nodes are written in the order they were added, not sorted by name.
TEST(Writer, NodeOrderIsInsertionOrder) {
  TqorJSON document;
  for (const char* name : {"z", "a", "m"}) document.AddPair(name, name);
  EXPECT_EQ(document.Text(), R"({"z":"z","a":"a","m":"m"})");
}

// Undefined nodes write nothing and take no separator with them, at any place.
TEST(Writer, UndefinedNodesAreSkippedWithoutStrayCommas) {
  // FUndefined gives one flag per node named n0, n1 and so on, each node holding its own index as
  // value; FArray makes the document an array.
  struct TCase {
    const char* FName;
    std::vector<bool> FUndefined;  // per node: made undefined
    bool FArray;
    const char* FText;
  };
  const TCase cases[] = {
      {"Middle", {false, true, false}, false, R"({"n0":0,"n2":2})"},
      {"First", {true, false, false}, false, R"({"n1":1,"n2":2})"},
      {"Last", {false, false, true}, false, R"({"n0":0,"n1":1})"},
      {"All", {true, true}, false, "{}"},
      {"ArrayEnds", {true, false, true}, true, "[1]"},
  };
  for (const auto& c : cases) {
    TqorJSON document;
    document.SetIsArray(c.FArray);
    for (std::size_t i = 0; i < c.FUndefined.size(); ++i) {
      auto node = document.AddPair("n" + std::to_string(i), static_cast<int>(i));
      if (c.FUndefined[i]) node->SetJSONType(TqorJSONtype::qorJSONUndefined);
    }
    EXPECT_EQ(document.Text(), c.FText) << c.FName;

    // The same nodes as items of a list node.
    TqorJSON holder;
    auto list = holder.AddArray("l");
    for (std::size_t i = 0; i < c.FUndefined.size(); ++i) {
      auto node = list->JSONObject()->AddPair("n" + std::to_string(i), static_cast<int>(i));
      if (c.FUndefined[i]) node->SetJSONType(TqorJSONtype::qorJSONUndefined);
    }
    // The expected list items are the indexes of the defined nodes, joined by commas. Middle, with
    // flags false, true, false, gives 0,2 and so {"l":[0,2]}.
    std::string items;
    for (std::size_t i = 0; i < c.FUndefined.size(); ++i)
      if (!c.FUndefined[i]) items += (items.empty() ? "" : ",") + std::to_string(i);
    EXPECT_EQ(holder.Text(), R"({"l":[)" + items + "]}") << c.FName;
  }
}

// A null made by AddPair with a name only writes null in every context.
TEST(Writer, AddedNullWritesNullInArrays) {
  TqorJSON document;
  document.AddPair("a");
  EXPECT_EQ(document.Text(), R"({"a":null})");

  // Switching the same document to an array drops the name and still writes null.
  document.SetIsArray(true);
  EXPECT_EQ(document.Text(), "[null]");

  TqorJSON holder;
  holder.AddArray("l")->JSONObject()->AddPair("x");
  EXPECT_EQ(holder.Text(), R"({"l":[null]})");
}

// FDocument is parsed by Read and its first node is written by NodeToText; FInArray asks for the
// node as an array item rather than as a named member.
struct TNodeCase {
  const char* FName;
  const char* FDocument;  // read, then its first node written
  bool FInArray;
  const char* FText;
};

void PrintTo(const TNodeCase& c, std::ostream* os) { *os << c.FName; }

class NodeToTextTest : public testing::TestWithParam<TNodeCase> {};

TEST_P(NodeToTextTest, KindAndContext) {
  TqorJSON document;
  document.Read(GetParam().FDocument);
  EXPECT_EQ(document.NodeToText(*document.GetItem(0), GetParam().FInArray), GetParam().FText);
}

// A bare node drops its name, except a named list, which keeps it; an unnamed list read from [[1]]
// writes as [1]. A number keeps its text as read, so 1.50 is not shortened to 1.5, and an empty
// name still writes as two quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeToTextTest,
    testing::Values(TNodeCase{"StringMember", R"({"a":"x"})", false, R"("a":"x")"},
                    TNodeCase{"StringBare", R"({"a":"x"})", true, R"("x")"},
                    TNodeCase{"NumberMember", R"({"a":1.50})", false, R"("a":1.50)"},
                    TNodeCase{"BooleanBare", R"({"a":false})", true, "false"},
                    TNodeCase{"NullMember", R"({"a":null})", false, R"("a":null)"},
                    TNodeCase{"NullBare", R"({"a":null})", true, "null"},
                    TNodeCase{"ObjectMember", R"({"a":{"b":1}})", false, R"("a":{"b":1})"},
                    TNodeCase{"ObjectBare", R"({"a":{"b":1}})", true, R"({"b":1})"},
                    TNodeCase{"NamedListBare", R"({"a":[1]})", true, R"("a":[1])"},
                    TNodeCase{"UnnamedListBare", R"([[1]])", true, "[1]"},
                    TNodeCase{"EmptyNamedListMember", R"({"":[1]})", false, R"("":[1])"}));

}  // namespace
