// The request as it goes on the wire and the response as it is read, against a raw loopback
// server that records the request bytes and plays crafted answers.

#include <gtest/gtest.h>

#include "http/qorHTTP_Client.h"
#include "http/qorHTTP_Exceptions.h"
#include "http/qorHTTP_StringBody.h"
#include "support/RawServerSuite.h"

using namespace qor;

namespace {

// kAccept and kAgent are the component's fixed lines. Tests splice them between other lines to pin
// the exact position of each header.
const std::string kAccept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
const std::string kAgent = "User-Agent: Mozilla/5.0 (Corvane 2023.3.0)\r\n";
// The explicit length lets the client finish reading without waiting for the connection to close.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

class Wire : public qortest::RawServerSuite {
protected:
  // Every Wire test starts with kOk queued, so requests that expect no particular answer still
  // complete.
  void SetUp() override {
    RawServerSuite::SetUp();
    Server->Play(kOk);
  }
};

}  // namespace

TEST_F(Wire, GetSendsOnlyTheFixedHeaders) {
  TqorIdHTTP http;
  EXPECT_EQ(http.Get(Server->URL("/v1/models?limit=2&x=%20y#frag")), "ok");
  // The fragment after # never reaches the wire, and percent escapes pass through unchanged. A GET
  // head is the request line, Host, Accept, User-Agent and the blank line, with no Connection or
  // Content-Length.
  EXPECT_EQ(Server->WaitForRequest(), "GET /v1/models?limit=2&x=%20y HTTP/1.1\r\n" + Host() + kAccept + kAgent + "\r\n");

  Server->Clear();
  // An uppercase scheme and no path still give the root document. Only the first 16 bytes, the
  // request line with its CRLF, are compared.
  http.Get("HTTP://127.0.0.1:" + std::to_string(Server->Port()));
  EXPECT_EQ(Server->WaitForRequest().substr(0, 16), "GET / HTTP/1.1\r\n");
}

TEST_F(Wire, MethodsVersionsAndContentLength) {
  struct Case {
    const char* Method;
    const char* Body;  // null: no body stream
    std::string Expected;
  } cases[] = {
      {"POST", "{\"a\":1}", "POST /p HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 7\r\n"},
      {"POST", "", "POST /p HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 0\r\n"},
      {"PUT", "abc", "PUT /p HTTP/1.1\r\nContent-Length: 3\r\n"},
      {"PATCH", "abcd", "PATCH /p HTTP/1.1\r\nContent-Length: 4\r\n"},
      {"DELETE", "xy", "DELETE /p HTTP/1.1\r\nContent-Length: 2\r\n"},
      {"DELETE", nullptr, "DELETE /p HTTP/1.1\r\n"},
  };
  // POST goes out as HTTP/1.0 with an explicit keep-alive; the other methods go out as HTTP/1.1.
  // Content-Length is written whenever a body stream is passed, even an empty one, and is left out
  // only for the body-less DELETE.
  for (const auto& c : cases) {
    // Clearing first makes WaitForRequest(0) return this case's request and not an earlier case's.
    Server->Clear();
    TqorIdHTTP http;
    // A null Body still builds an empty stream, but the DELETE branch below passes it only when
    // Body is set.
    TqorHTTPStringBody body(c.Body ? c.Body : "");
    const std::string url = Server->URL("/p");
    const std::string m = c.Method;
    if (m == "POST") http.Post(url, body);
    if (m == "PUT") http.Put(url, body);
    if (m == "PATCH") http.Patch(url, body);
    if (m == "DELETE") c.Body ? http.Delete(url, body) : http.Delete(url);
    EXPECT_EQ(Server->WaitForRequest(), c.Expected + Host() + kAccept + kAgent + "\r\n" + (c.Body ? c.Body : ""))
        << c.Method;
  }
}

TEST_F(Wire, CustomLinesKeepTheirOrderAndFixedNamesAreOverwrittenInPlace) {
  TqorIdHTTP http;
  http.Request().CustomHeaders = {"Authorization: Bearer sk-1", "accept: application/json",
                                  "Content-Type: application/json", "HOST: evil.example", "X-Last: 1"};
  // A plain std::string is accepted as the body; its Content-Length of 2 comes before every custom
  // line.
  http.Post(Server->URL("/p"), std::string("{}"));
  // Custom lines keep their order. A line whose name matches a fixed header in any letter case
  // keeps its position but is replaced by the component's own line, which is why kAccept and
  // Host() appear where "accept:" and "HOST:" stood. User-Agent, which no custom line names, comes
  // after them all.
  EXPECT_EQ(Server->WaitForRequest(),
            "POST /p HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 2\r\nAuthorization: Bearer sk-1\r\n" + kAccept +
                "Content-Type: application/json\r\n" + Host() + "X-Last: 1\r\n" + kAgent + "\r\n{}");
}

TEST_F(Wire, FormBodyGetsItsContentTypeBeforeContentLength) {
  TqorIdHTTP http;
  http.Request().CustomHeaders = {"Content-Type: text/plain"};
  TqorHTTPStringBody form("--b\r\n\r\nx\r\n--b--\r\n");
  http.PostForm(Server->URL("/up"), form, "b");
  // PostForm's multipart Content-Type with the given boundary comes before Content-Length, and the
  // custom Content-Type is still sent after it. The form is 17 bytes: 5 for "--b\r\n", 2 for the
  // blank line, 3 for "x\r\n" and 7 for "--b--\r\n".
  EXPECT_EQ(Server->WaitForRequest(),
            "POST /up HTTP/1.0\r\nConnection: keep-alive\r\nContent-Type: multipart/form-data; boundary=b\r\n"
            "Content-Length: 17\r\nContent-Type: text/plain\r\n" + Host() + kAccept + kAgent + "\r\n--b\r\n\r\nx\r\n--b--\r\n");
}

TEST_F(Wire, LargeBodiesAreStreamedWhole) {
  std::string big(300000, '\0');
  // Since 7 and 251 share no factor, i * 7 % 251 repeats only every 251 bytes, so a dropped or
  // shifted block changes the tail. The pattern also contains zero bytes.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  TqorIdHTTP http;
  TqorHTTPStringBody body(big);
  http.Put(Server->URL("/big"), body);
  const std::string request = Server->WaitForRequest();
  // Serve stops reading at head plus Content-Length, so the body is exactly the last big.size()
  // bytes of the recorded request.
  ASSERT_GE(request.size(), big.size());
  EXPECT_EQ(request.substr(request.size() - big.size()), big);
  EXPECT_NE(request.find("Content-Length: 300000\r\n"), std::string::npos);
}

TEST_F(Wire, BodiesThatBreakTheirAnnouncedSizeFailTheRequest) {
  // Size reports Announced while Read yields Delivered bytes of 'z', so the two can disagree in
  // either direction.
  struct LyingBody : IqorHTTPBody {
    std::uint64_t Announced;
    std::size_t Delivered, Pos = 0;
    LyingBody(std::uint64_t a, std::size_t d) : Announced(a), Delivered(d) {}
    std::uint64_t Size() override { return Announced; }
    void Rewind() override { Pos = 0; }
    std::size_t Read(char* b, std::size_t cap) override {
      // Pos only grows by n, which is capped at Delivered - Pos, so this subtraction never wraps.
      const std::size_t n = std::min(cap, Delivered - Pos);
      std::fill(b, b + n, 'z');
      Pos += n;
      return n;
    }
  };
  struct Case {
    std::uint64_t Announced;
    std::size_t Delivered;
    const char* Message;
  } cases[] = {
      {100, 50, "ended after 50 of its announced 100 bytes"},
      {100, 150, "longer than its announced size of 100 bytes"},
      {200000, 100000, "ended after 100000 of its announced 200000 bytes"},
      {200000, 300000, "longer than its announced size of 200000 bytes"},
  };
  // The message quotes the delivered count when the body is short, and only the announced size
  // when it is long. Both directions are tried at 100 and at 200000 announced bytes.
  for (const auto& c : cases) {
    TqorIdHTTP http;
    LyingBody body(c.Announced, c.Delivered);
    try {
      http.Put(Server->URL("/lie"), body);
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const EqorHTTPError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Wire, HeaderValuesWithLineBreaksAreRefusedBeforeConnecting) {
  // CRLF, a lone LF and a lone CR are each refused, even though a valid line comes before them.
  for (const char* line : {"Authorization: Bearer sk\r\nX-Injected: 1", "OpenAI-Organization: org\n", "X: a\rb"}) {
    TqorIdHTTP http;
    http.Request().CustomHeaders = {"Accept-Language: en", line};
    try {
      http.Get(Server->URL("/"));
      ADD_FAILURE() << "sent " << line;
    } catch (const EqorHTTPError& e) {
      EXPECT_NE(std::string(e.what()).find("line break"), std::string::npos) << e.what();
    }
  }
  // Serve records even an empty request when a client connects and then closes, so an empty list
  // shows that no connection was served.
  EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(Wire, ResponseFormsAreRead) {
  // The cases cover length-delimited bodies, chunked bodies whose chunk extension and trailer are
  // dropped, and close-delimited bodies. They also cover skipped 100 answers, statuses whose body
  // is empty whatever their length header says, bare LF line ends, folded headers, and charsets,
  // where only a recognised non-UTF-8 charset is converted to UTF-8.
  struct Case {
    const char* Name;
    std::string Answer;
    std::string Body;
  } cases[] = {
      {"content-length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n",
       "hello world"},
      {"until close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end", "until the end"},
      {"100-continue first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi",
       "hi"},
      {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", ""},
      {"101 ends without body", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", ""},
      {"HTTP/1.0 answer, bare LF", "HTTP/1.0 200 OK\nContent-Length: 3\n\nabc", "abc"},
      {"folded header", "HTTP/1.1 200 OK\r\nX-Long: a\r\n  b\r\nContent-Length: 1\r\n\r\n!", "!"},
      {"latin-1 decoded", "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=\"ISO-8859-1\"\r\nContent-Length: 4\r\n\r\ncaf\xE9",
       "caf\xC3\xA9"},
      {"windows-1252 decoded", "HTTP/1.1 200 OK\r\nContent-Type: text/plain;charset=windows-1252\r\nContent-Length: 1\r\n\r\n\x80",
       "\xE2\x82\xAC"},
      {"utf-8 kept", "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n\r\n\xC3\xA9",
       "\xC3\xA9"},
      {"unknown charset kept", "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=x-none\r\nContent-Length: 1\r\n\r\n\xE9",
       "\xE9"},
      {"no charset kept", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n\xE9", "\xE9"},
  };
  for (const auto& c : cases) {
    // A close-delimited answer ends because Serve shuts down its write side after sending it.
    Server->Play(c.Answer);
    TqorIdHTTP http;
    try {
      // Catching here reports the case name and lets the remaining cases run.
      EXPECT_EQ(http.Get(Server->URL("/r")), c.Body) << c.Name;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.Name << ": " << e.what();
    }
  }
}

TEST_F(Wire, StatusesOutside2xxAreProtocolErrors) {
  struct Case {
    std::string Answer;
    int Code;
    std::string StatusLine;
    std::string Body;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 19\r\n\r\n{\"error\":\"no such\"}", 404,
       "HTTP/1.1 404 Not Found", "{\"error\":\"no such\"}"},
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Bearer\r\nContent-Length: 4\r\n\r\nnope", 401, "HTTP/1.1 401 Unauthorized",
       "nope"},
      {"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n", 407,
       "HTTP/1.1 407 Proxy Authentication Required", ""},
      {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\nmoved", 302, "HTTP/1.1 302 Found", "moved"},
      {"HTTP/1.1 304 Not Modified\r\n\r\n", 304, "HTTP/1.1 304 Not Modified", ""},
      {"HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nboom\r\n0\r\n\r\n", 500,
       "HTTP/1.1 500 Internal Server Error", "boom"},
      {"HTTP/1.1 429 \r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\nslow\xE9", 429, "HTTP/1.1 429 ", "slow\xC3\xA9"},
  };
  for (const auto& c : cases) {
    Server->Play(c.Answer);
    // Serve records a request before it sends the answer, so by the time Get has thrown, this
    // case's request is already in the list.
    Server->Clear();
    TqorIdHTTP http;
    try {
      http.Get(Server->URL("/e"));
      ADD_FAILURE() << "no error for " << c.Code;
    } catch (const EIdHTTPProtocolException& e) {
      EXPECT_EQ(e.ErrorCode(), c.Code);
      EXPECT_EQ(e.Message(), c.StatusLine);
      EXPECT_EQ(e.ErrorMessage(), c.Body);
    }
    // Exactly one request shows that neither the 302 Location nor the 401 or 407 challenge led to
    // a follow-up request.
    EXPECT_EQ(Server->Requests().size(), 1u) << "redirect or retry for " << c.Code;
  }
}

TEST_F(Wire, BadAnswersGiveClearErrors) {
  struct Case {
    const char* Name;
    std::string Answer;
    const char* Message;
  } cases[] = {
      {"no answer at all", "", "without a response"},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", "Invalid response status line \"SSH-2.0-OpenSSH\""},
      {"bad status code", "HTTP/1.1 2x0 OK\r\n\r\n", "Invalid response status line"},
      {"bad version", "HTTP/x.1 200 OK\r\n\r\n", "Invalid response status line"},
      {"status below 100", "HTTP/1.1 020 OK\r\n\r\n", "Invalid response status line"},
      {"header without colon", "HTTP/1.1 200 OK\r\nNoColonHere\r\n\r\n", "Invalid response header line \"NoColonHere\""},
      {"control bytes quoted", "HTTP/1.1 200 OK\r\nBad\x01Line\r\n\r\n", "\"Bad\\x01Line\""},
      {"head cut short", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", "before the whole response arrived"},
      {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "before the whole response arrived"},
      {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\nabc", "before the whole response arrived"},
      {"chunks without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", "before the whole response arrived"},
      {"absurd chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffffffff\r\n", "Invalid chunk size"},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "Invalid chunk size"},
      {"chunk overruns", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", "Invalid chunk end"},
      {"bad content-length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "Invalid Content-Length"},
      {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "Conflicting Content-Length"},
      {"endless header line", "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", "Response line too long"},
  };
  // Each message is matched as a substring. The second catch tells an error of the wrong type
  // apart from no error at all. The absurd chunk size has 23 hex digits, more than fit in 64 bits.
  for (const auto& c : cases) {
    Server->Play(c.Answer);
    TqorIdHTTP http;
    try {
      http.Get(Server->URL("/bad"));
      ADD_FAILURE() << "no error for " << c.Name;
    } catch (const EqorHTTPError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.Name << ": unexpected " << e.what();
    }
  }
}

TEST_F(Wire, UrlsAreSplitIntoTheirParts) {
  struct Case {
    const char* URL;
    const char* Host;
    int Port;
    const char* Document;
    const char* HostHeader;
  } cases[] = {
      {"http://example.com", "example.com", 80, "/", "example.com"},
      {"https://api.openai.com/v1/models", "api.openai.com", 443, "/v1/models", "api.openai.com"},
      {"HTTPS://Api.Example:8443/a?b=c#d", "Api.Example", 8443, "/a?b=c", "Api.Example:8443"},
      {"http://user:pw@h:80?q", "h", 80, "/?q", "h"},
      {"http://[::1]:8080/x", "::1", 8080, "/x", "[::1]:8080"},
  };
  for (const auto& c : cases) {
    // Default ports come from the scheme, userinfo is dropped, a query without a path gets "/",
    // the fragment is cut, and HostHeader brackets an IPv6 host and adds the port only when it is
    // not the default.
    const TqorIdURI uri = ParseURI(c.URL);
    EXPECT_EQ(uri.Host, c.Host) << c.URL;
    EXPECT_EQ(uri.Port, c.Port) << c.URL;
    EXPECT_EQ(uri.Document, c.Document) << c.URL;
    EXPECT_EQ(uri.HostHeader(), c.HostHeader) << c.URL;
  }
  // These are refused: an unknown scheme, no scheme, an empty host, port 0, a port above 65535, a
  // non-numeric port and an unclosed IPv6 bracket.
  for (const char* bad : {"ftp://h/", "no-scheme", "http:///path", "http://h:0/", "http://h:70000/", "http://h:8a/", "http://[::1/"})
    EXPECT_THROW(ParseURI(bad), EqorHTTPError) << bad;
}

TEST_F(Wire, SocketFailuresCarryTheSystemErrorNumberAndText) {
  // A port nobody listens on: taken from a listener that is closed again.
  std::uint16_t port;
  {
    qortest::RawServer closed;
    // After the destructor joins the thread and closes the listener, connects to this port are
    // refused unless something else binds it.
    port = closed.Port();
  }
  TqorIdHTTP http;
  try {
    http.Get("http://127.0.0.1:" + std::to_string(port) + "/");
    ADD_FAILURE() << "connected to a closed port";
  } catch (const EqorSocketError& e) {
    EXPECT_EQ(e.LastError(), ECONNREFUSED);
    // The text carries the same number LastError returns, then CRLF and the system's description.
    EXPECT_STREQ(e.what(), "Socket Error # 111\r\nConnection refused.");
  }
}
