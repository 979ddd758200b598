#pragma once
// HTTP/1.1 on the wire: the URL split, the request head, and the response read from any
// transport handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/qorHTTP_IOHandler.h"
#include "http/qorHTTP_Options.h"

namespace qor {

struct TqorIdURI {
  std::string Protocol;  // lower case: "http" or "https"
  std::string Host;      // without the brackets of an IPv6 literal
  std::uint16_t Port = 0;
  bool DefaultPort = true;
  std::string Document;  // path and query as written; "/" when the URL has no path

  bool IsTLS() const { return Protocol == "https"; }
  std::string HostHeader() const;
};

// Throws EqorHTTPError for a URL that is not an absolute http or https URL.
TqorIdURI ParseURI(const std::string& aURL);

// Refuses a custom header line that would split into several lines on the wire.
void CheckHeaderLines(const TqorStringList& aLines);

struct TqorIdRequestHead {
  std::string Method;
  bool HTTP10 = false;
  std::string ContentType;
  std::optional<std::uint64_t> ContentLength;
  std::string CacheControl;
  TqorStringList CustomHeaders;
  std::string Accept;
  std::string UserAgent;
};

// Request line, header lines in their fixed order, and the empty line.
std::string BuildRequestHead(const TqorIdURI& aURI, const TqorIdRequestHead& aHead);

// Reads lines and blocks from a handler through a buffer; every block read from the handler is
// also handed to OnReceived (the protocol log).
class TqorIdBufferedReader {
public:
  explicit TqorIdBufferedReader(IqorIdIOHandler& aHandler) : FHandler(aHandler) {}
  std::function<void(const char*, std::size_t)> OnReceived;

  // One line without its CR LF (or lone LF). False at the end of the stream before any byte.
  bool ReadLine(std::string& aLine, std::size_t aMaxLength);
  // Up to aCapacity bytes, from the buffer first; 0 at the end of the stream.
  std::size_t ReadSome(char* aBuffer, std::size_t aCapacity);

private:
  bool Fill();
  IqorIdIOHandler& FHandler;
  std::vector<char> FBuffer = std::vector<char>(64 * 1024);
  std::size_t FStart = 0, FEnd = 0;
};

struct TqorIdResponse {
  std::string StatusLine;
  std::string ProtocolVersion;  // "1.1"
  int ResponseCode = 0;
  std::vector<std::pair<std::string, std::string>> Headers;

  // The first value of a header, compared without regard to case; empty when absent.
  std::string Header(const std::string& aName) const;
  bool HasHeader(const std::string& aName) const;
};

using TqorIdBodySink = std::function<void(const char*, std::size_t)>;

// Status line and headers of the final response; informational answers other than 101 are read
// and skipped.
void ReadResponseHead(TqorIdBufferedReader& aReader, TqorIdResponse& aResponse);

// The body as the head announces it: none (HEAD, 1xx, 204, 304), chunked, Content-Length or up to
// the end of the connection. Ill-formed or cut-short bodies raise EqorHTTPError.
void ReadResponseBody(TqorIdBufferedReader& aReader, const TqorIdResponse& aResponse, bool aIsHead,
                      const TqorIdBodySink& aSink);

}  // namespace qor
