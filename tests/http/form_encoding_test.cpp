// Quoted-printable text values, RFC 2047 names, text in named charsets and the header charset
// taken from the user's language.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "http/qorMultipartCharset.h"
#include "http/qorMultipartEncoding.h"
#include "http/qorMultipartError.h"

namespace qor::multipart {
namespace {

// One encoder case: a label for the failure message, the input and the exact expected output.
struct TCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Joins count copies of piece; a count of 0 gives an empty string.
std::string Repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Lines end in CRLF, and CR LF, a lone LF and a lone CR all count as a line end; after 70 output
// characters a soft break "=" CRLF follows, so 100 letters give 70, a soft break and 30; "=",
// control bytes, DEL, high bytes, a trailing space or tab and a dot at the start of a line become
// upper-case =XX escapes; the output always ends in CRLF.
TEST(MultipartQuotedPrintable, EncodesByTheLineRules) {
  // At exactly 70 letters the soft break comes right after them, so the output ends with an empty
  // last line.
  const std::string L70 = Repeat("a", 70);
  const std::vector<TCase> cases = {
      {"plain value", "whisper-1", "whisper-1\r\n"},
      {"empty value", "", "\r\n"},
      {"equals sign", "a=b", "a=3Db\r\n"},
      {"trailing space", "end ", "end=20\r\n"},
      {"trailing tab", "end\t", "end=09\r\n"},
      {"inner space and tab stay", "a b\tc", "a b\tc\r\n"},
      {"only a space", " ", "=20\r\n"},
      {"leading dot", ".hidden", "=2Ehidden\r\n"},
      {"inner dot stays", "a.b", "a.b\r\n"},
      {"dot after a line break", "x\n.y", "x\r\n=2Ey\r\n"},
      {"control bytes and DEL", std::string("\x01\x7f\x00z", 4), "=01=7F=00z\r\n"},
      {"high bytes", "\xE9\xFF", "=E9=FF\r\n"},
      {"CR LF, lone LF and lone CR all end lines", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
      {"a trailing break leaves an empty last line", "a\r\n", "a\r\n\r\n"},
      {"empty lines", "\n\n", "\r\n\r\n\r\n"},
      {"space before a break is trailing", "a \r\nb", "a=20\r\nb\r\n"},
      {"100 letters: 70, soft break, 30", Repeat("x", 100),
       Repeat("x", 70) + "=\r\n" + Repeat("x", 30) + "\r\n"},
      {"69 letters need no soft break", Repeat("a", 69), Repeat("a", 69) + "\r\n"},
      {"exactly 70 letters end in a soft break", L70, L70 + "=\r\n\r\n"},
      {"an escape can push the line past the limit", Repeat("a", 68) + "=b",
       Repeat("a", 68) + "=3D=\r\nb\r\n"},
      {"a dot after a soft break starts the new line", L70 + ".",
       L70 + "=\r\n=2E\r\n"},
      {"space before a soft break is not trailing", Repeat("a", 69) + " b",
       Repeat("a", 69) + " =\r\nb\r\n"},
  };
  for (const TCase& c : cases) EXPECT_EQ(EncodeQuotedPrintable(c.input), c.expected) << c.name;
}

// Standard alphabet with "=" padding up to a multiple of four characters; empty input gives empty
// output.
TEST(MultipartBase64, EncodesWithPadding) {
  const std::vector<TCase> cases = {
      {"empty", "", ""},
      {"one byte", "f", "Zg=="},
      {"two bytes", "fo", "Zm8="},
      {"three bytes", "foo", "Zm9v"},
      {"high bytes", "\xFF\xFE\xFD\xFC", "//79/A=="},
  };
  for (const TCase& c : cases) EXPECT_EQ(EncodeBase64(c.input), c.expected) << c.name;
}

// Only words that hold a byte outside printable ASCII, split at spaces and tabs, become B encoded
// words; separators are kept as they are, characters the charset cannot hold become "?", and a
// long word is cut between characters into encoded words of at most 75 characters joined by one
// space.
TEST(MultipartHeaderName, WritesEncodedWordsOnlyForWordsThatNeedThem) {
  struct TNameCase {
    const char* name;
    std::string input;
    const char* charset;
    std::string expected;
  };
  const std::vector<TNameCase> cases = {
      {"printable ASCII unchanged", "model", "UTF-8", "model"},
      {"ASCII with spaces unchanged", "my file (1).mp3", "UTF-8", "my file (1).mp3"},
      {"one UTF-8 word", "Größe", "UTF-8", "=?UTF-8?B?R3LDtsOfZQ==?="},
      {"only the word that needs it", "Größe data.mp3", "UTF-8", "=?UTF-8?B?R3LDtsOfZQ==?= data.mp3"},
      {"separators kept", "a  naïve\tb", "UTF-8", "a  =?UTF-8?B?bmHDr3Zl?=\tb"},
      {"tab makes the name non-plain, words stay", "a\tb", "UTF-8", "a\tb"},
      {"KOI8-R bytes", "файл", "KOI8-R", "=?KOI8-R?B?xsHKzA==?="},
      {"windows-1251 bytes", "файл", "windows-1251", "=?windows-1251?B?9ODp6w==?="},
      {"ISO-2022-JP returns to ASCII", "日本", "ISO-2022-JP", "=?ISO-2022-JP?B?GyRCRnxLXBsoQg==?="},
      {"GB2312 bytes", "中文", "GB2312", "=?GB2312?B?1tDOxA==?="},
      {"Big5 bytes", "中文", "Big5", "=?Big5?B?pKSk5Q==?="},
      {"csEUCKR bytes", "한국", "csEUCKR", "=?csEUCKR?B?x9GxuQ==?="},
      {"unrepresentable characters become ?", "日本", "KOI8-R", "=?KOI8-R?B?Pz8=?="},
      {"CR LF cannot end the header line", "a\r\nb", "UTF-8", "=?UTF-8?B?YQ0KYg==?="},
      {"DEL is encoded", "\x7f", "UTF-8", "=?UTF-8?B?fw==?="},
      {"long word split between characters into words of at most 75", Repeat("é", 40), "UTF-8",
       "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6k=?= "
       "=?UTF-8?B?w6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOpw6nDqcOp?="},
  };
  for (const TNameCase& c : cases)
    EXPECT_EQ(EncodeHeaderName(c.input, c.charset), c.expected) << c.name;
}

// Decodes one "=?charset?B?...?=" word back to UTF-8 with iconv; nullopt when it is malformed.
std::optional<std::string> DecodeEncodedWord(const std::string& word, const std::string& charset) {
  // The word must start with "=?", this charset and "?B?", and end with "?="; anything else counts
  // as malformed.
  const std::string prefix = "=?" + charset + "?B?";
  if (word.rfind(prefix, 0) != 0 || word.size() < prefix.size() + 2 ||
      word.substr(word.size() - 2) != "?=")
    return std::nullopt;
  const std::string b64 = word.substr(prefix.size(), word.size() - prefix.size() - 2);
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  // Each base64 character adds six bits, and whenever eight or more are waiting the top eight
  // become a byte: "Zg" gives 25 and then 1632 with 12 bits, whose top eight are 102, "f". value
  // keeps growing, but only its low bits are used, and unsigned wraparound is well defined.
  unsigned bits = 0, value = 0;
  for (char c : b64) {
    if (c == '=') break;
    const std::size_t v = alphabet.find(c);
    if (v == std::string::npos) return std::nullopt;
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  // iconv reports a charset it does not know by returning (iconv_t)-1.
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Every decoded character takes at least one input byte and needs at most four UTF-8 bytes, so
  // this buffer cannot run out.
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* o = out.data();
  std::size_t oLeft = out.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return std::nullopt;  // split inside a character
  // oLeft is the unused tail of the buffer, so this keeps only the converted bytes.
  out.resize(out.size() - oLeft);
  return out;
}

// However a long name is split, each encoded word must be at most 75 characters and decode on its
// own, even in stateful ISO-2022-JP, and the decoded words joined in order must give the name
// back.
TEST(MultipartHeaderName, LongNamesSplitIntoWholeDecodableWords) {
  const struct {
    std::string name;
    std::string charset;
  } cases[] = {
      {Repeat("日本語", 30), "UTF-8"},
      {Repeat("日本語", 30), "ISO-2022-JP"},  // stateful: every word must stand alone
      {Repeat("ы", 100), "KOI8-R"},
      {Repeat("中文", 50), "GB2312"},
      {Repeat("é", 7) + Repeat("😀", 30), "UTF-8"},
  };
  for (const auto& c : cases) {
    const std::string encoded = EncodeHeaderName(c.name, c.charset);
    std::string decoded;
    std::size_t words = 0;
    // Words are split at single spaces; start = end + 1 goes past the end after the last word,
    // which ends the loop.
    for (std::size_t start = 0; start <= encoded.size();) {
      std::size_t end = encoded.find(' ', start);
      if (end == std::string::npos) end = encoded.size();
      const std::string word = encoded.substr(start, end - start);
      EXPECT_LE(word.size(), 75u) << c.charset;
      const auto text = DecodeEncodedWord(word, c.charset);
      ASSERT_TRUE(text.has_value()) << c.charset << ": " << word;
      decoded += *text;
      ++words;
      start = end + 1;
    }
    // More than one word is required, so every case really exercises the split.
    EXPECT_GT(words, 1u) << c.charset;
    EXPECT_EQ(decoded, c.name) << c.charset;
  }
}

// With no charset each character becomes one Latin-1 byte, and anything beyond U+00FF, each half
// of a character beyond the basic plane and each invalid UTF-8 byte becomes "?", so the five
// overlong and surrogate bytes give five; named charsets convert, with "?" for what they cannot
// hold.
TEST(MultipartCharset, ConvertsTextToTheNamedCharset) {
  struct TConvertCase {
    const char* name;
    std::string text;
    const char* charset;
    std::string expected;
  };
  const std::vector<TConvertCase> cases = {
      {"no charset: Latin-1 stays one byte", "café", "", "caf\xE9"},
      {"no charset: U+00FF is the last byte", "ÿ", "", "\xFF"},
      {"no charset: beyond Latin-1 is ?", "€", "", "?"},
      {"no charset: beyond the basic plane is two ?", "a😀b", "", "a??b"},
      {"no charset: invalid UTF-8 bytes are ?", "a\xC3(\xFF", "", "a?(?"},
      {"no charset: overlong and surrogate forms are invalid", "\xC0\xAF\xED\xA0\x80", "",
       "?????"},
      {"no charset: NUL kept", std::string("a\0b", 3), "", std::string("a\0b", 3)},
      {"UTF-8 passes through", "café €", "utf-8", "café €"},
      {"UTF8 spelling", "é", "UTF8", "é"},
      {"Latin-1 by name", "café", "ISO-8859-1", "caf\xE9"},
      {"unrepresentable in a named charset", "a€b", "ISO-8859-1", "a?b"},
      {"windows-1252 holds the euro", "€", "windows-1252", "\x80"},
      {"stateful charset returns to ASCII around ?", "日€本", "ISO-2022-JP",
       "\x1B$BF|\x1B(B?\x1B$BK\\\x1B(B"},
  };
  for (const TConvertCase& c : cases)
    EXPECT_EQ(TextToCharset(c.text, c.charset), c.expected) << c.name;

  // An unknown charset name makes TextToCharset throw, while an empty name counts as known and
  // means the Latin-1 path.
  EXPECT_THROW(TextToCharset("x", "no-such-charset"), EqorMultipartError);
  EXPECT_FALSE(IsKnownCharset("no-such-charset"));
  EXPECT_TRUE(IsKnownCharset(""));
  EXPECT_TRUE(IsKnownCharset("csEUCKR"));
}

// Only the language before "_", "." or "@" matters, not the locale's encoding: zh_CN alone gives
// GB2312 and every other Chinese locale gives Big5, and languages that are not listed, such as be
// or kok, give UTF-8.
TEST(MultipartHeaderCharset, FollowsTheLanguageOfTheLocale) {
  const struct {
    const char* locale;
    const char* charset;
  } cases[] = {
      {"", "UTF-8"},
      {"C", "UTF-8"},
      {"POSIX", "UTF-8"},
      {"C.UTF-8", "UTF-8"},
      {"en_US.UTF-8", "UTF-8"},
      {"de_DE@euro", "UTF-8"},
      {"zh_CN.UTF-8", "GB2312"},
      {"zh_CN.GB18030", "GB2312"},
      {"zh_TW.UTF-8", "Big5"},
      {"zh_HK", "Big5"},
      {"zh_SG.GBK", "Big5"},  // only the PRC sub-language counts as the simplified one
      {"zh", "Big5"},
      {"ja_JP.UTF-8", "ISO-2022-JP"},
      {"ko_KR.EUC-KR", "csEUCKR"},
      {"ru_RU.KOI8-R", "KOI8-R"},
      {"ru", "KOI8-R"},
      {"uk_UA.UTF-8", "windows-1251"},
      {"be_BY.UTF-8", "UTF-8"},
      {"kok_IN", "UTF-8"},  // a language that only begins like a listed one
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderCharsetForLocale(c.locale), c.charset) << c.locale;
}

// Sets the locale variables for one test and puts the old values back.
class TLocaleEnvironment {
public:
  // Every variable is saved and then unset, so each case starts with none of the three set.
  TLocaleEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // A copy is kept, because a later setenv may overwrite the string getenv returned.
      FSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  // FSaved and kNames share their order, so the same index restores the same variable, or unsets
  // it if it was not set before.
  ~TLocaleEnvironment() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (FSaved[i])
        setenv(kNames[i], FSaved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
  // One entry per name in kNames; nullopt means the variable was unset.
  std::vector<std::optional<std::string>> FSaved;
};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides; with none of them
// set the charset is UTF-8.
TEST(MultipartHeaderCharset, ReadsLC_ALLThenLC_MESSAGESThenLANG) {
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* charset;
  } cases[] = {
      {nullptr, nullptr, nullptr, "UTF-8"},
      {nullptr, nullptr, "ru_RU.UTF-8", "KOI8-R"},
      {nullptr, "ja_JP.UTF-8", "ru_RU.UTF-8", "ISO-2022-JP"},
      {"uk_UA.UTF-8", "ja_JP.UTF-8", "ru_RU.UTF-8", "windows-1251"},
      {"", "", "ko_KR.UTF-8", "csEUCKR"},  // empty variables are skipped
      {"en_GB.UTF-8", nullptr, "ru_RU.UTF-8", "UTF-8"},
  };
  for (const auto& c : cases) {
    // Created inside the loop, so its destructor puts the old values back after each case.
    TLocaleEnvironment environment;
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
    if (c.lcMessages) setenv("LC_MESSAGES", c.lcMessages, 1);
    if (c.lang) setenv("LANG", c.lang, 1);
    EXPECT_EQ(SystemHeaderCharset(), c.charset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace qor::multipart
