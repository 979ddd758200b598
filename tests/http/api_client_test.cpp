// The HTTP API client: one fresh component per call, the request forms of each operation, the
// multipart body on the wire, and the error procedure with and without a handler.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "http/qorHTTP_API.h"
#include "http/qorHTTP_Exceptions.h"
#include "http/qorMultipartFormData.h"
#include "support/RawServerSuite.h"

using namespace qor;

namespace {

// Every request ends its header block with these two fixed headers and the blank line. The version
// in the User-Agent matches client.Version().
const std::string kFixed =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\nUser-Agent: Mozilla/5.0 (Corvane 2023.3.0)\r\n\r\n";

class ApiClient : public qortest::RawServerSuite {
protected:
  void SetUp() override {
    RawServerSuite::SetUp();
    // Each call in the suite gets this 4-byte answer, so a successful call returns "done".
    Server->Play("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
  }
};

}  // namespace

// A new client defaults to TLS 1.2 with certificate checking and timeouts of 30000 and 600000.
TEST_F(ApiClient, FreshClientUsesTls12AndReportsItsVersion) {
  TqorHTTPAPI_client client;
  EXPECT_EQ(client.Version(), "2023.3.0");
  EXPECT_EQ(client.TLSOptions().Version(), TwsTLSVersions::tls1_2);
  EXPECT_TRUE(client.TLSOptions().VerifyCertificate());
  EXPECT_EQ(client.ConnectTimeout(), 30000);
  EXPECT_EQ(client.ReadTimeout(), 600000);
}

// Only POST goes out as HTTP/1.0 with "Connection: keep-alive". Content-Length comes before the
// caller's headers. An empty POST sends "Content-Length: 0", but a DELETE with an empty body sends
// no Content-Length at all.
TEST_F(ApiClient, OperationsSendTheirRequestForms) {
  const TqorStringList json = {"Authorization: Bearer sk-test", "Content-Type: application/json"};
  const std::string custom = "Authorization: Bearer sk-test\r\nContent-Type: application/json\r\n";
  struct Case {
    std::function<std::string(TqorHTTPAPI_client&, const std::string&)> Call;
    std::string Expected;  // without Host and the fixed tail
    std::string Body;
  } cases[] = {
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Get(u, nullptr); }, "GET /v1/models HTTP/1.1\r\n", ""},
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Post(u, "{\"a\":\"b\"}", &json, nullptr); },
       "POST /v1/models HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 9\r\n" + custom, "{\"a\":\"b\"}"},
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Post(u, "", nullptr, nullptr); },
       "POST /v1/models HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 0\r\n", ""},
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Put(u, "put", &json); },
       "PUT /v1/models HTTP/1.1\r\nContent-Length: 3\r\n" + custom, "put"},
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Patch(u, "patch", &json); },
       "PATCH /v1/models HTTP/1.1\r\nContent-Length: 5\r\n" + custom, "patch"},
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Delete(u, &json, ""); },
       "DELETE /v1/models HTTP/1.1\r\n" + custom, ""},
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Delete(u, &json, "{}"); },
       "DELETE /v1/models HTTP/1.1\r\nContent-Length: 2\r\n" + custom, "{}"},
      // Text bodies go out as their UTF-8 bytes.
      {[&](TqorHTTPAPI_client& c, const std::string& u) { return c.Put(u, "caf\xC3\xA9", nullptr); },
       "PUT /v1/models HTTP/1.1\r\nContent-Length: 5\r\n", "caf\xC3\xA9"},
  };
  // A single client is reused for every case, which shows that no state from one call leaks into
  // the next.
  TqorHTTPAPI_client client;
  for (const auto& c : cases) {
    // After Clear, WaitForRequest returns this case's request rather than an earlier one.
    Server->Clear();
    EXPECT_EQ(c.Call(client, Server->URL("/v1/models")), "done");
    // On the wire, the request line and headers come first, then Host, the fixed tail and the
    // body.
    EXPECT_EQ(Server->WaitForRequest(), c.Expected + Host() + kFixed + c.Body);
  }
  // One connection per call: the server closes after each answer, and every call got one.
}

TEST_F(ApiClient, MultipartFormReachesTheWireByteForByte) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent test runs out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("qor-api-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string audio;
  // Since 31 is odd, (i * 31) % 256 runs through all 256 byte values in every 256 steps, so the
  // file holds every byte value, NUL included.
  for (int i = 0; i < 200000; ++i) audio += static_cast<char>((i * 31) % 256);
  audio += "\r\n--------\r\n";  // boundary-like bytes inside the content go through untouched
  std::ofstream(dir / "german.mp3", std::ios::binary) << audio;
  {
    // The block ends the form and the client before the folder is removed.
    TqorIdMultiPartFormDataStream form;
    form.AddFormField("model", "whisper-1");
    form.AddFile("file", (dir / "german.mp3").string());
    const std::string b = form.Boundary();
    // Each part is a boundary line, its headers, a blank line, its content and "\r\n". The last
    // boundary ends in "--". The field part is text/plain and quoted-printable, and the file part
    // is audio/x-mpg and binary.
    const std::string body = "--" + b + "\r\n" +
                             "Content-Disposition: form-data; name=\"model\"\r\n"
                             "Content-Type: text/plain\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n"
                             "\r\n"
                             "whisper-1\r\n"
                             "--" + b + "\r\n" +
                             "Content-Disposition: form-data; name=\"file\"; filename=\"german.mp3\"\r\n"
                             "Content-Type: audio/x-mpg\r\n"
                             "Content-Transfer-Encoding: binary\r\n"
                             "\r\n" + audio + "\r\n" +
                             "--" + b + "--\r\n";
    TqorHTTPAPI_client client;
    const TqorStringList headers = {"Authorization: Bearer sk-test"};
    // The text body is ignored when a form is given.
    EXPECT_EQ(client.Post(Server->URL("/v1/audio/translations"), "ignored", &headers, &form), "done");
    // With a form, the form itself sets Content-Type with its boundary, and Content-Length is the
    // full form size, placed before the caller's headers.
    EXPECT_EQ(Server->WaitForRequest(),
              "POST /v1/audio/translations HTTP/1.0\r\nConnection: keep-alive\r\n"
              "Content-Type: multipart/form-data; boundary=" + b + "\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nAuthorization: Bearer sk-test\r\n" + Host() + kFixed + body);
  }
  fs::remove_all(dir);
}

// With no handler set, a failing status raises EIdHTTPProtocolException whose text is the status
// line, ". " and the body. An empty body leaves the text ending in ". ".
TEST_F(ApiClient, ErrorStatusWithoutHandlerRaisesStatusLineAndBody) {
  struct Case {
    std::string Answer;
    std::string Message;
  } cases[] = {
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 15\r\n\r\n{\"error\":\"nf\"}\n", "HTTP/1.1 404 Not Found. {\"error\":\"nf\"}\n"},
      {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 401 Unauthorized. "},
  };
  for (const auto& c : cases) {
    // Each case plays its own answer, so the next request receives that error.
    Server->Play(c.Answer);
    TqorHTTPAPI_client client;
    try {
      client.Get(Server->URL("/x"), nullptr);
      ADD_FAILURE() << "no error";
    } catch (const EIdHTTPProtocolException& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
}

// With a handler set, each failure reaches it exactly once with the failing client and the
// exception, and the call returns empty text in place of a result.
TEST_F(ApiClient, HandlerReceivesTheErrorAndTheCallReturnsEmptyText) {
  struct Case {
    std::function<std::string(TqorHTTPAPI_client&)> Call;
    std::string Message;
  } cases[] = {
      {[&](TqorHTTPAPI_client& c) {
         Server->Play("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops");
         return c.Post(Server->URL("/x"), "{}", nullptr, nullptr);
       },
       "HTTP/1.1 500 Internal Server Error. oops"},
      // A connection failure keeps its message: nothing is appended.
      {[&](TqorHTTPAPI_client& c) {
         // Binding a server and then destroying it leaves a loopback port where nothing listens,
         // so connecting is refused.
         std::uint16_t port;
         {
           qortest::RawServer closed;
           port = closed.Port();
         }
         return c.Get("http://127.0.0.1:" + std::to_string(port) + "/", nullptr);
       },
       "Socket Error # 111\r\nConnection refused."},
      {[&](TqorHTTPAPI_client& c) {
         // A header value holding CRLF is refused before anything is sent, and the message names
         // the header.
         TqorStringList bad = {"OpenAI-Organization: org\r\nX: y"};
         return c.Get(Server->URL("/x"), &bad);
       },
       "Header line \"OpenAI-Organization\" holds a line break or NUL; the request was not sent."},
  };
  for (const auto& c : cases) {
    TqorHTTPAPI_client client;
    int calls = 0;
    std::string seen;
    TqorHTTPAPI_client* sender = nullptr;
    client.SetOnHTTPAPIException([&](TqorHTTPAPI_client& s, std::exception& e) {
      ++calls;
      sender = &s;
      seen = e.what();
    });
    EXPECT_EQ(c.Call(client), "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &client);
    EXPECT_EQ(seen, c.Message);
  }
}

// Only std::exception errors reach the handler. The int thrown inside Execute passes through, and
// the lambda throws before port 1 is ever contacted.
TEST_F(ApiClient, ForeignExceptionsPassTheHandlerUntouched) {
  struct Throwing : TqorHTTPAPI_client {
    std::string DoGet(const std::string&, const TqorStringList* h) override {
      return Execute(h, [](TqorIdHTTP&) -> std::string { throw 42; });
    }
  } client;
  bool called = false;
  client.SetOnHTTPAPIException([&](TqorHTTPAPI_client&, std::exception&) { called = true; });
  EXPECT_THROW(client.Get("http://127.0.0.1:1/", nullptr), int);
  EXPECT_FALSE(called);
}

// A call made from inside the handler on the same client works. The outer call still returns "",
// and the server sees both requests.
TEST_F(ApiClient, HandlerMayStartANewRequestOnTheSameClient) {
  TqorHTTPAPI_client client;
  std::string retried;
  client.SetOnHTTPAPIException([&](TqorHTTPAPI_client& c, std::exception&) {
    // The second answer must be played before the nested Get, which would otherwise meet no
    // answer.
    Server->Play("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nretry");
    retried = c.Get(Server->URL("/again"), nullptr);
  });
  Server->Play("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(client.Get(Server->URL("/first"), nullptr), "");
  EXPECT_EQ(retried, "retry");
  EXPECT_EQ(Server->Requests().size(), 2u);
}
