/*
 * Handles HTTP/1.x messages. ParseURI splits an absolute URL, and BuildRequestHead lays out the
 * request head. TqorIdBufferedReader pulls bytes from an IO handler into a 64 KiB buffer.
 * ReadResponseHead and ReadResponseBody both read through one reader, so bytes buffered past the
 * head stay available to the body. Limits on line length, header count and informational answers
 * cap what a server can make the client hold; every parse failure raises EqorHTTPError.
 */
#include "http/qorHTTP_Message.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "http/qorHTTP_Exceptions.h"

namespace qor {

namespace {

// Applies to every line read: status, header, chunk size and trailer.
constexpr std::size_t kMaxLine = 64 * 1024;
// Caps both response header lines and chunked trailer lines.
constexpr std::size_t kMaxHeaders = 1000;
constexpr std::size_t kMaxInterim = 100;  // informational answers skipped before giving up

bool IEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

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

// A line from the server, shortened and with control bytes escaped, for an error message.
std::string Quote(const std::string& aLine) {
  std::string out = "\"";
  for (std::size_t i = 0; i < aLine.size() && i < 80; ++i) {
    const unsigned char c = static_cast<unsigned char>(aLine[i]);
    if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (aLine.size() > 80) out += "...";
  return out + "\"";
}

[[noreturn]] void CutShort() {
  throw EqorHTTPError("Connection closed by the server before the whole response arrived.");
}

// Accepts only a one-digit major and minor version and a three-digit code, followed by a space or
// the line end. "HTTP/1.1 200 OK" gives version "1.1" and code 200. "HTTP/2 200" is refused: at 10
// chars it is under the 12-char minimum. Codes below 100 are refused too.
bool ParseStatusLine(const std::string& aLine, TqorIdResponse& aResponse) {
  // HTTP/d.d SP ddd [SP reason]
  if (aLine.size() < 12 || aLine.compare(0, 5, "HTTP/") != 0) return false;
  if (!std::isdigit(static_cast<unsigned char>(aLine[5])) || aLine[6] != '.' ||
      !std::isdigit(static_cast<unsigned char>(aLine[7])) || aLine[8] != ' ')
    return false;
  for (int i = 9; i < 12; ++i)
    if (!std::isdigit(static_cast<unsigned char>(aLine[i]))) return false;
  if (aLine.size() > 12 && aLine[12] != ' ') return false;
  aResponse.ProtocolVersion = aLine.substr(5, 3);
  aResponse.ResponseCode = std::stoi(aLine.substr(9, 3));
  if (aResponse.ResponseCode < 100) return false;
  aResponse.StatusLine = aLine;
  return true;
}

}  // namespace

// ParseURI strips IPv6 brackets, so any colon in Host marks an IPv6 literal and the brackets are
// put back. Host "::1" on port 8080 gives "[::1]:8080".
std::string TqorIdURI::HostHeader() const {
  std::string h;
  const bool literal6 = Host.find(':') != std::string::npos;
  if (literal6) h += '[';
  h += Host;
  if (literal6) h += ']';
  if (!DefaultPort) {
    h += ':';
    h += std::to_string(Port);
  }
  return h;
}

TqorIdURI ParseURI(const std::string& aURL) {
  TqorIdURI uri;
  const std::size_t sep = aURL.find("://");
  if (sep == std::string::npos) throw EqorHTTPError("Invalid URL \"" + aURL + "\": no protocol.");
  uri.Protocol = Lower(aURL.substr(0, sep));
  if (uri.Protocol != "http" && uri.Protocol != "https")
    throw EqorHTTPError("Unknown protocol \"" + aURL.substr(0, sep) + "\".");
  const std::size_t authStart = sep + 3;
  const std::size_t authEnd = std::min(aURL.find_first_of("/?#", authStart), aURL.size());
  std::string authority = aURL.substr(authStart, authEnd - authStart);
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) throw EqorHTTPError("Invalid URL \"" + aURL + "\": unclosed IPv6 address.");
    uri.Host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') throw EqorHTTPError("Invalid URL \"" + aURL + "\".");
      portText = authority.substr(close + 2);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    uri.Host = authority.substr(0, colon);
    if (colon != std::string::npos) portText = authority.substr(colon + 1);
  }
  if (uri.Host.empty()) throw EqorHTTPError("Invalid URL \"" + aURL + "\": no host.");
  const std::uint16_t defaultPort = uri.IsTLS() ? 443 : 80;
  uri.Port = defaultPort;
  if (!portText.empty()) {
    // At most 5 digits keeps stoi in range; the 1..65535 check then refuses 0 and values like
    // 99999.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
      throw EqorHTTPError("Invalid port in URL \"" + aURL + "\".");
    const int port = std::stoi(portText);
    if (port < 1 || port > 65535) throw EqorHTTPError("Invalid port in URL \"" + aURL + "\".");
    uri.Port = static_cast<std::uint16_t>(port);
  }
  uri.DefaultPort = uri.Port == defaultPort;
  const std::size_t fragment = aURL.find('#', authEnd);
  uri.Document = aURL.substr(authEnd, fragment == std::string::npos ? std::string::npos : fragment - authEnd);
  if (uri.Document.empty() || uri.Document[0] != '/') {
    std::string rooted(1, '/');
    rooted += uri.Document;
    uri.Document = std::move(rooted);
  }
  return uri;
}

void CheckHeaderLines(const TqorStringList& aLines) {
  for (const auto& line : aLines) {
    // The three-char string holds CR, LF and NUL; a plain literal would stop at the NUL. The
    // message shows only the text before the colon or the first bad byte, whichever comes first.
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      const std::size_t colon = line.find(':');
      throw EqorHTTPError("Header line \"" + Trim(line.substr(0, std::min(colon, line.find_first_of(std::string("\r\n\0", 3))))) +
                          "\" holds a line break or NUL; the request was not sent.");
    }
  }
}

// Order: request line, "Connection: keep-alive" for HTTP/1.0 only, Content-Type when set,
// Content-Length whenever it has a value (zero included), Cache-control, the custom lines, then
// any of Host, Accept and User-Agent not yet written.
std::string BuildRequestHead(const TqorIdURI& aURI, const TqorIdRequestHead& aHead) {
  std::string out;
  out.reserve(512);
  out += aHead.Method + " " + aURI.Document + (aHead.HTTP10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
  if (aHead.HTTP10) out += "Connection: keep-alive\r\n";
  if (!aHead.ContentType.empty()) out += "Content-Type: " + aHead.ContentType + "\r\n";
  if (aHead.ContentLength) out += "Content-Length: " + std::to_string(*aHead.ContentLength) + "\r\n";
  if (!aHead.CacheControl.empty()) out += "Cache-control: " + aHead.CacheControl + "\r\n";

  // Host, Accept and User-Agent come after the custom lines; a custom line of the same name
  // takes the fixed value in its own place.
  struct TFixed {
    const char* Name;
    std::string Value;
    bool Written = false;
  } fixed[] = {{"Host", aURI.HostHeader()}, {"Accept", aHead.Accept}, {"User-Agent", aHead.UserAgent}};
  for (const auto& line : aHead.CustomHeaders) {
    const std::string name = Trim(line.substr(0, line.find(':')));
    TFixed* match = nullptr;
    for (auto& f : fixed)
      if (line.find(':') != std::string::npos && IEquals(name, f.Name)) match = &f;
    if (!match) {
      out += line + "\r\n";
    } else if (!match->Written) {
      out += std::string(match->Name) + ": " + match->Value + "\r\n";
      match->Written = true;
    }
  }
  for (auto& f : fixed)
    if (!f.Written) out += std::string(f.Name) + ": " + f.Value + "\r\n";
  out += "\r\n";
  return out;
}

// An empty buffer resets both indexes to 0. A buffer filled to its end with consumed bytes at the
// front is compacted by moving the unread bytes down. Returns false when 64 KiB are unread or when
// the handler returns 0 at the end of the stream. Each new block goes to OnReceived before it
// counts as buffered.
bool TqorIdBufferedReader::Fill() {
  if (FStart == FEnd) FStart = FEnd = 0;
  if (FEnd == FBuffer.size()) {
    if (FStart == 0) return false;  // full: the caller's line limit decides
    std::memmove(FBuffer.data(), FBuffer.data() + FStart, FEnd - FStart);
    FEnd -= FStart;
    FStart = 0;
  }
  const std::size_t n = FHandler.Read(FBuffer.data() + FEnd, FBuffer.size() - FEnd);
  if (n == 0) return false;
  if (OnReceived) OnReceived(FBuffer.data() + FEnd, n);
  FEnd += n;
  return true;
}

// A CR right before the LF is dropped; other CRs stay. Without an LF, all buffered bytes move into
// aLine and the buffer is refilled, so a line may grow past the buffer size until aMaxLength stops
// it. An end of stream after part of a line raises the cut-short error instead of returning false.
bool TqorIdBufferedReader::ReadLine(std::string& aLine, std::size_t aMaxLength) {
  aLine.clear();
  for (;;) {
    const char* begin = FBuffer.data() + FStart;
    const char* nl = static_cast<const char*>(std::memchr(begin, '\n', FEnd - FStart));
    if (nl) {
      aLine.append(begin, static_cast<std::size_t>(nl - begin));
      FStart += static_cast<std::size_t>(nl - begin) + 1;
      if (!aLine.empty() && aLine.back() == '\r') aLine.pop_back();
      if (aLine.size() > aMaxLength) throw EqorHTTPError("Response line too long.");
      return true;
    }
    aLine.append(begin, FEnd - FStart);
    FStart = FEnd;
    if (aLine.size() > aMaxLength) throw EqorHTTPError("Response line too long.");
    if (!Fill()) {
      if (aLine.empty()) return false;
      CutShort();
    }
  }
}

// Buffered bytes are served first, and at most what is buffered comes back, so a call may return
// fewer bytes than asked. With an empty buffer and a capacity of at least 64 KiB, the handler
// reads straight into the caller's buffer and skips a copy.
std::size_t TqorIdBufferedReader::ReadSome(char* aBuffer, std::size_t aCapacity) {
  if (FStart == FEnd) {
    // Large reads go straight to the caller's buffer.
    if (aCapacity >= FBuffer.size()) {
      const std::size_t n = FHandler.Read(aBuffer, aCapacity);
      if (n && OnReceived) OnReceived(aBuffer, n);
      return n;
    }
    if (!Fill()) return 0;
  }
  const std::size_t n = std::min(aCapacity, FEnd - FStart);
  std::memcpy(aBuffer, FBuffer.data() + FStart, n);
  FStart += n;
  return n;
}

std::string TqorIdResponse::Header(const std::string& aName) const {
  for (const auto& h : Headers)
    if (IEquals(h.first, aName)) return h.second;
  return {};
}

// Tells an absent header apart from one whose value is empty, which Header alone cannot.
bool TqorIdResponse::HasHeader(const std::string& aName) const {
  return std::any_of(Headers.begin(), Headers.end(), [&](const auto& h) { return IEquals(h.first, aName); });
}

void ReadResponseHead(TqorIdBufferedReader& aReader, TqorIdResponse& aResponse) {
  std::string line;
  // Each pass resets aResponse and reads one status line and its header block. Passes 0 through
  // 100 may read informational answers; on the 102nd pass the loop raises instead of reading.
  for (std::size_t interim = 0;; ++interim) {
    if (interim > kMaxInterim) throw EqorHTTPError("Too many informational responses.");
    aResponse = TqorIdResponse{};
    if (!aReader.ReadLine(line, kMaxLine))
      throw EqorHTTPError("Connection closed by the server without a response.");
    if (!ParseStatusLine(line, aResponse)) throw EqorHTTPError("Invalid response status line " + Quote(line) + ".");
    for (;;) {
      if (!aReader.ReadLine(line, kMaxLine)) CutShort();
      if (line.empty()) break;
      // The continuation is trimmed and joined to the last header's value with one space. A
      // continuation before any header is refused.
      if (line[0] == ' ' || line[0] == '\t') {  // folded continuation of the previous value
        if (aResponse.Headers.empty()) throw EqorHTTPError("Invalid response header line " + Quote(line) + ".");
        aResponse.Headers.back().second += ' ';
        aResponse.Headers.back().second += Trim(line);
        continue;
      }
      const std::size_t colon = line.find(':');
      // The name must be non-empty with no space or tab before the colon, so "Content Length: 5"
      // is refused.
      if (colon == std::string::npos || colon == 0 || line.find_first_of(" \t") < colon)
        throw EqorHTTPError("Invalid response header line " + Quote(line) + ".");
      if (aResponse.Headers.size() >= kMaxHeaders) throw EqorHTTPError("Too many response header lines.");
      aResponse.Headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    const int code = aResponse.ResponseCode;
    // A 101 head is returned to the caller like a final one rather than skipped.
    if (code < 100 || code >= 200 || code == 101) return;
  }
}

void ReadResponseBody(TqorIdBufferedReader& aReader, const TqorIdResponse& aResponse, bool aIsHead,
                      const TqorIdBodySink& aSink) {
  const int code = aResponse.ResponseCode;
  // The framing is chosen in order: no body (this line), then chunked, then Content-Length, then
  // everything up to the end of the stream.
  if (aIsHead || code < 200 || code == 204 || code == 304) return;

  char buf[64 * 1024];
  bool chunked = false;
  std::optional<std::uint64_t> length;
  for (const auto& h : aResponse.Headers) {
    // Any Transfer-Encoding value containing "chunked", in any case, selects chunked reading even
    // when Content-Length is also present.
    if (IEquals(h.first, "Transfer-Encoding") && Lower(h.second).find("chunked") != std::string::npos) chunked = true;
    if (IEquals(h.first, "Content-Length")) {
      const std::string v = h.second;
      // 18 decimal digits stay below 10^18, well under the uint64 limit, so stoull cannot
      // overflow.
      if (v.empty() || v.size() > 18 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw EqorHTTPError("Invalid Content-Length " + Quote(v) + ".");
      const std::uint64_t n = std::stoull(v);
      // Repeated Content-Length headers must agree in value; "5" and "05" both give 5 and are
      // accepted.
      if (length && *length != n) throw EqorHTTPError("Conflicting Content-Length headers.");
      length = n;
    }
  }

  // Hands exactly aCount bytes to the sink in pieces of at most 64 KiB. An end of stream before
  // the count is reached raises the cut-short error.
  auto copy = [&](std::uint64_t aCount) {
    while (aCount > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(aCount, sizeof buf));
      const std::size_t n = aReader.ReadSome(buf, want);
      if (n == 0) CutShort();
      aSink(buf, n);
      aCount -= n;
    }
  };

  if (chunked) {
    std::string line;
    for (;;) {
      if (!aReader.ReadLine(line, kMaxLine)) CutShort();
      // The size is the text before any ';' extension, trimmed; "1a;x=y" gives 26. 15 hex digits
      // stay below 2^60, so stoull cannot overflow.
      const std::string sizeText = Trim(line.substr(0, line.find(';')));
      // 15 hex digits are far beyond any body; more is an absurd or hostile size.
      if (sizeText.empty() || sizeText.size() > 15 || !std::all_of(sizeText.begin(), sizeText.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
          }))
        throw EqorHTTPError("Invalid chunk size " + Quote(line) + ".");
      const std::uint64_t size = std::stoull(sizeText, nullptr, 16);
      if (size == 0) break;
      copy(size);
      if (!aReader.ReadLine(line, kMaxLine)) CutShort();
      // Chunk data must be followed by an empty line; any other text means the size and the data
      // disagree.
      if (!line.empty()) throw EqorHTTPError("Invalid chunk end " + Quote(line) + ".");
    }
    for (std::size_t n = 0;; ++n) {  // trailer lines
      if (n > kMaxHeaders) throw EqorHTTPError("Too many response trailer lines.");
      if (!aReader.ReadLine(line, kMaxLine)) return;  // a close right after the last chunk is fine
      if (line.empty()) return;
    }
  }
  if (length) {
    copy(*length);
    return;
  }
  // Without any framing the body ends only when the handler returns 0.
  for (;;) {
    const std::size_t n = aReader.ReadSome(buf, sizeof buf);
    if (n == 0) return;
    aSink(buf, n);
  }
}

}  // namespace qor
