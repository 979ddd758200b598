#include "http/qorMultipartEncoding.h"

#include "http/qorMultipartCharset.h"

namespace qor::multipart {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kSoftBreakAfter = 69;  // an output line longer than this gets a soft break
constexpr std::size_t kMaxEncodedWord = 75;  // RFC 2047, section 2

bool IsPrintableAscii(char c) { return c >= 0x20 && c <= 0x7E; }
bool IsWordSeparator(char c) { return c == ' ' || c == '\t'; }

void EncodeQuotedPrintableLine(std::string_view line, std::string& out) {
  std::size_t lineLength = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    bool copy;
    if (c == '.')
      copy = lineLength != 0;  // a dot that starts a line could be read as an SMTP end of data
    else if (c == ' ' || c == '\t')
      copy = !last;  // trailing white space may be stripped in transit
    else
      copy = c >= '!' && c <= '~' && c != '=';
    if (copy) {
      out += static_cast<char>(c);
      lineLength += 1;
    } else {
      out += '=';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
      lineLength += 3;
    }
    if (lineLength > kSoftBreakAfter) {
      out += "=\r\n";
      lineLength = 0;
    }
  }
  out += "\r\n";
}

}  // namespace

std::string EncodeQuotedPrintable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8 + 2);
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    EncodeQuotedPrintableLine(bytes.substr(start, i - start), out);
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  EncodeQuotedPrintableLine(bytes.substr(start), out);
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned long v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const unsigned long v = (at(i) << 16) | (rest == 2 ? at(i + 1) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

std::string EncodedWord(std::string_view text, std::string_view charset) {
  return "=?" + std::string(charset) + "?B?" + EncodeBase64(TextToCharset(text, charset)) + "?=";
}

// One word as one or more encoded words, each as long as the limit allows. A stateful charset
// makes the bytes of a piece depend on the whole piece, so each candidate piece is converted
// as a whole rather than character by character.
void EncodeWord(std::string_view word, std::string_view charset, std::string& out) {
  bool first = true;
  while (!word.empty()) {
    std::size_t take = NextUTF8Sequence(word).length;  // at least one character per word
    std::string encoded = EncodedWord(word.substr(0, take), charset);
    while (take < word.size()) {
      const std::size_t next = take + NextUTF8Sequence(word.substr(take)).length;
      std::string longer = EncodedWord(word.substr(0, next), charset);
      if (longer.size() > kMaxEncodedWord) break;
      take = next;
      encoded = std::move(longer);
    }
    if (!first) out += ' ';
    out += encoded;
    first = false;
    word.remove_prefix(take);
  }
}

}  // namespace

std::string EncodeHeaderName(std::string_view name, std::string_view charset) {
  bool plain = true;
  for (char c : name) plain = plain && IsPrintableAscii(c);
  if (plain) return std::string(name);

  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    if (IsWordSeparator(name[i])) {
      out += name[i++];
      continue;
    }
    const std::size_t start = i;
    bool wordPlain = true;
    for (; i < name.size() && !IsWordSeparator(name[i]); ++i)
      wordPlain = wordPlain && IsPrintableAscii(name[i]);
    const std::string_view word = name.substr(start, i - start);
    if (wordPlain)
      out += word;
    else
      EncodeWord(word, charset, out);
  }
  return out;
}

}  // namespace qor::multipart
