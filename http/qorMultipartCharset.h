#pragma once
// Text of the multipart body as bytes of a named character set, and the character set that
// encoded field and file names are written in, taken from the user's language.

#include <cstddef>
#include <string>
#include <string_view>

namespace qor::multipart {

// One UTF-8 sequence at the start of `text`: its length in bytes (at least 1 when `text` is not
// empty) and its code point, or -1 when the bytes there are not a valid sequence (then the
// length is 1, so a caller can step over the bad byte).
struct TUTF8Sequence {
  std::size_t length = 0;
  long codePoint = -1;
};
TUTF8Sequence NextUTF8Sequence(std::string_view text);

// Whether `charset` names UTF-8 ("UTF-8", "utf8", any case).
bool IsUTF8Charset(std::string_view charset);

// Whether the system can convert text into `charset`. The empty name is known: it stands for one
// byte per character.
bool IsKnownCharset(std::string_view charset);

// `text` (UTF-8) as bytes of `charset`. The empty charset gives one byte per UTF-16 code unit:
// U+0000 to U+00FF become the byte of the same value, every other unit "?" (so a character
// beyond the basic plane becomes "??"). A UTF-8 charset gives the text unchanged. Any other
// charset converts through iconv, with "?" for what the charset cannot hold. Invalid UTF-8 bytes
// become "?". Throws EqorMultipartError for a charset the system does not know.
std::string TextToCharset(std::string_view text, std::string_view charset);

// The header charset for a POSIX locale name such as "ru_RU.UTF-8" or "zh_TW": the language's
// legacy charset for Chinese, Japanese, Korean, Russian and Ukrainian, "UTF-8" for every other
// language and for "C" or an empty name.
std::string HeaderCharsetForLocale(std::string_view locale);

// The header charset for the user's language: the locale named by LC_ALL, else LC_MESSAGES,
// else LANG.
std::string SystemHeaderCharset();

}  // namespace qor::multipart
