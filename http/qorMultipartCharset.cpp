/*
 * Converts UTF-8 text into the bytes of a named charset, and picks a charset for header text from
 * the locale. An empty charset name maps each character to one byte, UTF-8 passes through
 * unchanged, and any other name goes through iconv with unconvertible characters replaced by "?".
 * NextUTF8Sequence is the shared decoder that tells each route where a character ends.
 * HeaderCharsetForLocale maps a locale's language to a charset, falling back to UTF-8.
 */
#include "http/qorMultipartCharset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "http/qorMultipartError.h"

namespace qor::multipart {

namespace {

// Lowers ASCII letters only, independent of the C locale; charset and locale names compared here
// are ASCII.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// A conversion descriptor from UTF-8 that is closed on every path.
class TIconv {
public:
  // iconv_open takes the target charset first, so this converts from UTF-8 into charset. On
  // failure it leaves the (iconv_t)-1 value that Valid tests.
  explicit TIconv(std::string_view charset) {
    const std::string name(charset);
    FHandle = iconv_open(name.c_str(), "UTF-8");
  }
  ~TIconv() {
    if (Valid()) iconv_close(FHandle);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `input` and appends it to `out`; false at the first byte that cannot be
  // converted, with `input` advanced up to it.
  bool Convert(std::string_view& input, std::string& out) {
    // iconv takes a non-const char** for its input, though it only reads the input bytes.
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    bool ok = true;
    while (inLeft > 0) {
      // A small buffer refilled on each pass. E2BIG only means the buffer filled up, so its
      // contents are appended and the loop continues.
      char buffer[256];
      char* o = buffer;
      std::size_t oLeft = sizeof buffer;
      const std::size_t r = iconv(FHandle, &in, &inLeft, &o, &oLeft);
      out.append(buffer, static_cast<std::size_t>(o - buffer));
      // Any other error, such as an invalid or unconvertible sequence, stops the loop with in and
      // inLeft at the offending byte.
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        ok = false;
        break;
      }
    }
    // Leaves input starting at the first unconverted byte, or empty when everything was converted.
    input = std::string_view(in, inLeft);
    return ok;
  }

  // Writes what a stateful charset needs to return to its initial state.
  void Finish(std::string& out) {
    char buffer[64];
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    // Null input asks iconv for the bytes that return to the initial shift state, such as the
    // escape back to ASCII in ISO-2022-JP.
    iconv(FHandle, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
  }

private:
  iconv_t FHandle;
};

// Maps each code point up to 0xFF to the byte of that value: U+00E9 becomes byte 0xE9, and U+20AC
// becomes "?". Invalid bytes decode to -1 and also become "?".
std::string ToOneBytePerCharacter(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const TUTF8Sequence seq = NextUTF8Sequence(text);
    if (seq.codePoint >= 0 && seq.codePoint <= 0xFF)
      out += static_cast<char>(seq.codePoint);
    else if (seq.codePoint > 0xFFFF)
      out += "??";  // a surrogate pair: two code units, neither of them representable
    else
      out += '?';
    // The length is at least 1 for non-empty text, so the loop always advances.
    text.remove_prefix(seq.length);
  }
  return out;
}

}  // namespace

TUTF8Sequence NextUTF8Sequence(std::string_view text) {
  // The callers here pass only non-empty text, so they never receive this length-0 result.
  if (text.empty()) return {0, -1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  long cp;
  long minimum;
  // The lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a valid sequence, so they reach the
  // error case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return {1, -1};
  }
  // A sequence cut off at the end of the text counts as one invalid byte.
  if (text.size() < length) return {1, -1};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {1, -1};
    // Example: the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, with length 2.
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Rejects overlong forms below the minimum for their length, values above U+10FFFF and UTF-16
  // surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {1, -1};
  return {length, cp};
}

bool IsUTF8Charset(std::string_view charset) {
  return EqualsNoCase(charset, "UTF-8") || EqualsNoCase(charset, "UTF8");
}

bool IsKnownCharset(std::string_view charset) {
  // The empty name counts as known because TextToCharset handles it without iconv.
  if (charset.empty() || IsUTF8Charset(charset)) return true;
  // Any other name counts as known when iconv can open a converter from UTF-8 to it.
  return TIconv(charset).Valid();
}

std::string TextToCharset(std::string_view text, std::string_view charset) {
  if (charset.empty()) return ToOneBytePerCharacter(text);
  if (IsUTF8Charset(charset)) return std::string(text);

  TIconv converter(charset);
  if (!converter.Valid())
    throw EqorMultipartError("Unsupported character set \"" + std::string(charset) + "\".");
  std::string out;
  // iconv stops with input left, and at least one byte is skipped per failed pass, so the loop
  // ends.
  while (!converter.Convert(text, out)) {
    // The character here is not in the charset (or not valid UTF-8): write "?" in its place,
    // converted too, so a stateful charset leaves its current mode first.
    text.remove_prefix(NextUTF8Sequence(text).length);
    std::string_view mark = "?";
    // The return value is ignored: a "?" that the charset cannot hold is dropped.
    converter.Convert(mark, out);
  }
  converter.Finish(out);
  return out;
}

std::string HeaderCharsetForLocale(std::string_view locale) {
  // Drops the codeset and modifier. For example "zh_TW.UTF-8" becomes "zh_TW", giving language
  // "zh" and territory "TW", and so Big5.
  const std::size_t end = locale.find_first_of(".@");
  if (end != std::string_view::npos) locale = locale.substr(0, end);
  std::string_view language = locale;
  std::string_view territory;
  if (const std::size_t sep = locale.find('_'); sep != std::string_view::npos) {
    language = locale.substr(0, sep);
    territory = locale.substr(sep + 1);
  }
  if (EqualsNoCase(language, "zh"))
    return EqualsNoCase(territory, "CN") ? "GB2312" : "Big5";  // only the PRC locale is "simplified"
  if (EqualsNoCase(language, "ja")) return "ISO-2022-JP";
  if (EqualsNoCase(language, "ko")) return "csEUCKR";
  if (EqualsNoCase(language, "ru")) return "KOI8-R";
  if (EqualsNoCase(language, "uk")) return "windows-1251";
  return "UTF-8";
}

std::string SystemHeaderCharset() {
  // The first non-empty variable, checked in POSIX precedence order, decides. A value such as "C"
  // maps to UTF-8 through the fallback.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return HeaderCharsetForLocale(value);
  }
  return "UTF-8";
}

}  // namespace qor::multipart
