/*
 * Extracts the charset parameter from a Content-Type value and converts body bytes from that
 * charset to UTF-8 with iconv. Output is built through a 4096-byte buffer that is appended after
 * every iconv call. Bytes the source charset rejects become U+FFFD, and the converter state is
 * reset before conversion goes on.
 */
#include "http/qorHTTP_Charset.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

namespace qor {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Checks each ';'-separated parameter after the media type, and the first whose trimmed name
// equals "charset" in any case wins. For example, "text/html; Charset=\"ISO-8859-1\"" yields
// ISO-8859-1, with the value's own case kept.
std::string CharsetOfContentType(const std::string& aContentType) {
  std::size_t pos = aContentType.find(';');
  while (pos != std::string::npos) {
    const std::size_t next = aContentType.find(';', pos + 1);
    const std::string param = Trim(aContentType.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    const std::size_t eq = param.find('=');
    if (eq != std::string::npos && Lower(Trim(param.substr(0, eq))) == "charset") {
      std::string value = Trim(param.substr(eq + 1));
      // Only a value quoted at both ends loses its quotes; a lone or unbalanced quote stays in the
      // name given to iconv.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return value;
    }
    pos = next;
  }
  return {};
}

std::string DecodeBodyText(std::string aBytes, const std::string& aContentType) {
  const std::string charset = CharsetOfContentType(aContentType);
  const std::string lower = Lower(charset);
  // Empty input also returns here, so iconv is never opened for nothing.
  if (lower.empty() || lower == "utf-8" || lower == "utf8" || aBytes.empty()) return aBytes;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  // A charset iconv cannot open leaves the bytes untouched rather than failing the response.
  if (cd == reinterpret_cast<iconv_t>(-1)) return aBytes;
  std::string out;
  // A growth guess: single-byte charsets expand high bytes to two UTF-8 bytes.
  out.reserve(aBytes.size() + aBytes.size() / 2);
  char* in = const_cast<char*>(aBytes.data());
  std::size_t inLeft = aBytes.size();
  char buf[4096];
  while (inLeft > 0) {
    char* o = buf;
    std::size_t oLeft = sizeof buf;
    const std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<std::size_t>(o - buf));
    if (rc == static_cast<std::size_t>(-1)) {
      // E2BIG only means the buffer filled; its bytes were already appended, so the loop runs
      // again with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or a truncated sequence at the end: mark it and go on after the byte.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      // Resets the conversion state so the byte after the skipped one starts a fresh sequence.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* o = buf;
  std::size_t oLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &o, &oLeft);  // flush shift state
  out.append(buf, static_cast<std::size_t>(o - buf));
  iconv_close(cd);
  return out;
}

}  // namespace qor
