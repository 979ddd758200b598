// How the client reports what goes wrong: service errors, the exception handler, answers that are
// not JSON.

#include <gtest/gtest.h>

#include "client_support.h"

namespace qor::test {
namespace {

// The body has the service's error shape and is played back for every status. The tests look for
// it verbatim inside the exception message.
const std::string cErrorBody = R"({"error":{"message":"Incorrect API key provided","type":"invalid_request_error","param":null,"code":"invalid_api_key"}})";

struct ServiceError {
  int status;
  std::string reason;
};

// The tests run once per status below. Each test gets a fresh raw server and a client on that
// server's loopback port.
class ClientErrors : public ::testing::TestWithParam<ServiceError> {
protected:
  qortest::RawServer FServer;
  // FServer is declared first, so its port is already known when FClient is built.
  TestClient FClient{"http://127.0.0.1:" + std::to_string(FServer.Port())};
};

TEST_P(ClientErrors, MessageIsTheStatusLineAndTheBody) {
  FServer.Play(Answer(GetParam().status, GetParam().reason, cErrorBody));
  try {
    FClient.GetModels();
    FAIL() << "no exception";
  } catch (const EIdHTTPProtocolException& e) {
    // The message is the status line, a period and a space, then the body unchanged. For example:
    // HTTP/1.1 404 Not Found. {"error":...}.
    EXPECT_EQ(std::string(e.what()),
              "HTTP/1.1 " + std::to_string(GetParam().status) + " " + GetParam().reason + ". " + cErrorBody);
    EXPECT_EQ(e.ErrorCode(), GetParam().status);
  }
}

TEST_P(ClientErrors, WithAHandlerTheOperationReturnsTheEmptyObject) {
  FServer.Play(Answer(GetParam().status, GetParam().reason, cErrorBody));
  int calls = 0;
  std::string message;
  // With a handler set, the failure is passed to it exactly once instead of propagating out of
  // GetModels.
  FClient.SetOnHTTPAPIException([&](TqorHTTPAPI_client&, std::exception& e) {
    ++calls;
    message = e.what();
  });
  // The typed call then returns a non-null object with nothing filled in: an empty list and an
  // empty object field.
  auto models = FClient.GetModels();
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->Data().size(), 0u);
  EXPECT_EQ(models->_Object(), "");
  EXPECT_EQ(calls, 1);
  EXPECT_NE(message.find(cErrorBody), std::string::npos);
  // A further raw call also yields an empty string rather than throwing while the handler is set.
  EXPECT_EQ(FClient._GetModels(), "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, ClientErrors,
                         ::testing::Values(ServiceError{401, "Unauthorized"}, ServiceError{404, "Not Found"},
                                           ServiceError{429, "Too Many Requests"},
                                           ServiceError{500, "Internal Server Error"}),
                         [](const auto& info) { return std::to_string(info.param.status); });

class ClientAnswers : public ::testing::Test {
protected:
  qortest::RawServer FServer;
  TestClient FClient{"http://127.0.0.1:" + std::to_string(FServer.Port())};
};

TEST_F(ClientAnswers, AnAnswerThatIsNotAJSONObjectIsAnError) {
  // The bodies are HTML, a JSON array, truncated JSON and JSON null. Each arrives with status 200,
  // yet none is a JSON object, so the typed call must throw the answer error instead of parsing.
  for (const std::string body : {"<html><body>Bad gateway</body></html>", "[1,2]", "{\"data\":[", "null"}) {
    FServer.Play(Answer(200, "OK", body, "text/html"));
    try {
      FClient.ListFiles();
      ADD_FAILURE() << "no exception for " << body;
    } catch (const EqorOpenAIAnswerError& e) {
      const std::string message = e.what();
      // The message names the request path and repeats at least the first ten characters of the
      // body.
      EXPECT_NE(message.find("/files"), std::string::npos) << message;
      EXPECT_NE(message.find(body.substr(0, 10)), std::string::npos) << message;
    }
  }
}

TEST_F(ClientAnswers, AudioAnswersInPlainTextAreTheText) {
  // Plain-text audio answers are returned byte for byte as Text, trailing newlines included. The
  // second case has a subtitle-style layout.
  for (const std::string text : {"Hello, how are you?\n", "1\n00:00:00,000 --> 00:00:02,000\nHello\n"}) {
    FServer.Play(Answer(200, "OK", text, "text/plain; charset=utf-8"));
    TqorOpenAIClass_Request_Translation request;
    request.SetFilename(QOR_SOURCE_DIR "/samples/german.mp3");
    request.SetModel("whisper-1");
    request.SetResponseFormat("text");
    EXPECT_EQ(FClient.CreateTranslationFromFile(request)->Text(), text);
  }
}

TEST_F(ClientAnswers, FileContentIsReturnedAsSent) {
  const std::string content = "{\"prompt\":\"a\"}\n{\"prompt\":\"b\"}\n";
  FServer.Play(Answer(200, "OK", content, "application/octet-stream"));
  EXPECT_EQ(FClient.RetrieveFileContent("file-1"), content);
}

TEST_F(ClientAnswers, NullMembersReadAsAbsent) {
  // Members set to null leave the matching strings empty instead of failing the whole parse.
  FServer.Play(Answer(200, "OK", R"({"id":"file-1","object":"file","bytes":null,"filename":null,"purpose":"fine-tune"})"));
  auto file = FClient.RetrieveFile("file-1");
  EXPECT_EQ(file->Id(), "file-1");
  EXPECT_EQ(file->Filename(), "");
  EXPECT_EQ(file->Purpose(), "fine-tune");
}

TEST(ClientTransport, AConnectionFailureReachesTheHandlerUnchanged) {
  // The lambda's scope closes the server before the client is built, leaving a port whose connect
  // attempts are refused.
  const int port = [] {
    qortest::RawServer closed;
    return closed.Port();
  }();  // the server is gone: nothing listens there now
  TestClient client("http://127.0.0.1:" + std::to_string(port));
  std::string message;
  client.SetOnHTTPAPIException([&](TqorHTTPAPI_client&, std::exception& e) { message = e.what(); });
  EXPECT_EQ(client._GetModels(), "");
  // The transport error reaches the handler as raised. Its text starts with "Socket Error # " and
  // lacks the ". " that joins status line and body in protocol errors.
  EXPECT_EQ(message.rfind("Socket Error # ", 0), 0u) << message;
  EXPECT_EQ(message.find(". "), std::string::npos) << message;
}

}  // namespace
}  // namespace qor::test
