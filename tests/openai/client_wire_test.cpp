// What the client puts on the wire, checked byte for byte at a loopback server of the tests' own.

#include <gtest/gtest.h>

#include <filesystem>

#include "alsa/fed_microphone.h"
#include "client_support.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a raw loopback server with one empty JSON answer queued. Sent waits for request 0
// at that server and returns it whole.
class ClientWire : public ::testing::Test {
protected:
  void SetUp() override { FServer.Play(Answer(200, "OK", "{}")); }
  std::string Sent() { return FServer.WaitForRequest(0); }

  qortest::RawServer FServer;
  TestClient FClient{"http://127.0.0.1:" + std::to_string(FServer.Port())};
};

TEST_F(ClientWire, GetCarriesOnlyTheBearerLineByDefault) {
  FClient._GetModels();
  const std::string request = Sent();
  // GET requests go out as HTTP/1.1, while the POSTs below use HTTP/1.0. With no organization set,
  // only the bearer line is added, and there is no content type.
  EXPECT_EQ(RequestLine(request), "GET /models HTTP/1.1");
  EXPECT_EQ(HeaderValue(request, "Authorization"), "Bearer sk-test");
  EXPECT_EQ(Head(request).find("OpenAI-Organization"), std::string::npos);
  EXPECT_EQ(Head(request).find("Content-Type"), std::string::npos);
}

// The header lines are located with their surrounding CRLFs, so each match is a whole line. Their
// offsets must rise from Authorization to OpenAI-Organization to Content-Type.
TEST_F(ClientWire, HeaderLinesInTheirOrderWithContentTypeLast) {
  FClient.OpenAIOptions().SetOrganization("org-42");
  FClient._CreateCompletion("davinci", "Say hi");
  const std::string head = Head(Sent());
  const auto authorization = head.find("\r\nAuthorization: Bearer sk-test\r\n");
  const auto organization = head.find("\r\nOpenAI-Organization: org-42\r\n");
  const auto contentType = head.find("\r\nContent-Type: application/json\r\n");
  ASSERT_NE(authorization, std::string::npos);
  ASSERT_NE(organization, std::string::npos);
  ASSERT_NE(contentType, std::string::npos);
  EXPECT_LT(authorization, organization);
  EXPECT_LT(organization, contentType);
}

TEST_F(ClientWire, EmptyKeyStillSendsTheBearerLine) {
  FClient.OpenAIOptions().SetApiKey("");
  FClient._GetModels();
  // An empty key still produces the line, ending in "Bearer " with its trailing space.
  EXPECT_NE(Head(Sent()).find("\r\nAuthorization: Bearer \r\n"), std::string::npos);
}

TEST_F(ClientWire, CancelFineTuneIsAPostWithAnEmptyJSONBody) {
  FClient._CancelFineTune("ft-1");
  const std::string request = Sent();
  // The JSON content type is sent although Content-Length is 0 and the body is empty.
  EXPECT_EQ(RequestLine(request), "POST /fine-tunes/ft-1/cancel HTTP/1.0");
  EXPECT_EQ(HeaderValue(request, "Content-Type"), "application/json");
  EXPECT_EQ(HeaderValue(request, "Content-Length"), "0");
  EXPECT_EQ(Body(request), "");
}

TEST_F(ClientWire, RawBodiesAreValidJSONWhateverTheText) {
  struct Case {
    std::function<void(TestClient&)> call;
    std::string path;
    std::string body;
  };
  const Case cases[] = {
      {[](TestClient& c) { c._CreateCompletion("m", "say \"hi\"\nnow \\ ünï"); }, "/completions",
       R"({"model":"m","prompt":"say \"hi\"\nnow \\ \u00FCn\u00EF"})"},
      {[](TestClient& c) { c._CreateCompletion("m", ""); }, "/completions", R"({"model":"m","prompt":""})"},
      {[](TestClient& c) { c._CreateEmbeddings("m", R"(["a","b"])"); }, "/embeddings",
       R"({"model":"m","input":["a","b"]})"},
      {[](TestClient& c) { c._CreateModeration("[not json"); }, "/moderations", R"({"input":"[not json"})"},
      {[](TestClient& c) { c._CreateChatCompletion("gpt", "[1] is a list", ""); }, "/chat/completions",
       R"({"model":"gpt","messages":[{"role":"","content":"[1] is a list"}]})"},
      {[](TestClient& c) { c._CreateEdit("m", "fix", ""); }, "/edits", R"({"model":"m","instruction":"fix"})"},
      {[](TestClient& c) { c._CreateEdit("m", "fix", "tehre"); }, "/edits",
       R"({"model":"m","instruction":"fix","input":"tehre"})"},
      {[](TestClient& c) { c._CreateImage("a cat"); }, "/images/generations", R"({"prompt":"a cat"})"},
      {[](TestClient& c) { c._CreateFineTune("file-1"); }, "/fine-tunes", R"({"training_file":"file-1"})"},
  };
  for (const Case& test : cases) {
    // Clear drops the earlier requests, so Sent returns this case's request.
    FServer.Clear();
    test.call(FClient);
    const std::string request = Sent();
    EXPECT_EQ(RequestLine(request), "POST " + test.path + " HTTP/1.0");
    EXPECT_EQ(Body(request), test.body);
    EXPECT_TRUE(IsValidJSON(Body(request))) << Body(request);
  }
}

// Identifiers are percent-encoded so that a slash, question mark or hash cannot leave their
// segment: ../admin becomes ..%2Fadmin. Unreserved signs such as '_' and '~' stay as they are.
TEST_F(ClientWire, IdentifiersAreOnePathSegment) {
  const struct {
    std::function<void(TestClient&, const std::string&)> call;
    std::string id;
    std::string line;
  } cases[] = {
      {[](TestClient& c, const std::string& id) { c._GetModel(id); }, "gpt-3.5_turbo~1", "GET /models/gpt-3.5_turbo~1 HTTP/1.1"},
      {[](TestClient& c, const std::string& id) { c._GetModel(id); }, "a/b", "GET /models/a%2Fb HTTP/1.1"},
      {[](TestClient& c, const std::string& id) { c._DeleteFineTuneModel(id); }, "x?y#z", "DELETE /models/x%3Fy%23z HTTP/1.1"},
      {[](TestClient& c, const std::string& id) { c._RetrieveFileContent(id); }, "../admin", "GET /files/..%2Fadmin/content HTTP/1.1"},
      {[](TestClient& c, const std::string& id) { c._DeleteFile(id); }, "file 1", "DELETE /files/file%201 HTTP/1.1"},
      {[](TestClient& c, const std::string& id) { c._ListFineTuneEvents(id); }, "ft-é", "GET /fine-tunes/ft-%C3%A9/events HTTP/1.1"},
  };
  for (const auto& test : cases) {
    FServer.Clear();
    test.call(FClient, test.id);
    EXPECT_EQ(RequestLine(Sent()), test.line);
  }
}

TEST_F(ClientWire, ALineBreakInKeyOrOrganizationIsRefusedBeforeSending) {
  // A CR or LF in the key or organization would start a new header line. Both cases must throw
  // before any request reaches the server.
  for (const auto& [key, organization] : {std::pair{"sk-1\r\nX-Evil: 1", ""}, std::pair{"sk-1", "org\nX: y"}}) {
    FClient.OpenAIOptions().SetApiKey(key);
    FClient.OpenAIOptions().SetOrganization(organization);
    EXPECT_THROW(FClient._GetModels(), std::exception);
  }
  EXPECT_TRUE(FServer.Requests().empty());
}

TEST(ClientBaseURL, DefaultsToTheServiceAndTakesAWholeBase) {
  // An empty base URL means the service's public endpoint. A trailing slash is dropped from a base
  // that is given.
  TestClient client("");
  EXPECT_EQ(client.GetBaseURL(), "https://api.openai.com/v1");
  client.OpenAIOptions().SetBaseURL("http://127.0.0.1:4010/");
  EXPECT_EQ(client.GetBaseURL(), "http://127.0.0.1:4010");
}

TEST_F(ClientWire, TranslationUploadByteForByte) {
  const std::string sample = QOR_SOURCE_DIR "/samples/german.mp3";
  FClient._CreateTranslationFromFile("whisper-1", sample);
  const std::string request = Sent();
  const std::string contentType = HeaderValue(request, "Content-Type");
  const std::string prefix = "multipart/form-data; boundary=";
  // The boundary is read from the Content-Type header, so the expected body can be rebuilt around
  // it.
  ASSERT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
  const std::string boundary = contentType.substr(prefix.size());
  // The file part comes first, with its base name, the audio/x-mpg type and binary transfer
  // encoding. The model follows as a UTF-8 text part, then the closing boundary with two trailing
  // dashes.
  const std::string expected = "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"file\"; filename=\"german.mp3\"\r\n"
                               "Content-Type: audio/x-mpg\r\n"
                               "Content-Transfer-Encoding: binary\r\n"
                               "\r\n" +
                               FileBytes(sample) + "\r\n" + "--" + boundary + "\r\n" +
                               "Content-Disposition: form-data; name=\"model\"\r\n"
                               "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                               "\r\n"
                               "whisper-1\r\n" +
                               "--" + boundary + "--\r\n";
  EXPECT_EQ(RequestLine(request), "POST /audio/translations HTTP/1.0");
  // Content-Length must equal the size of the rebuilt body exactly.
  EXPECT_EQ(HeaderValue(request, "Content-Length"), std::to_string(expected.size()));
  // Comparing with == inside EXPECT_TRUE keeps the binary body out of the failure output.
  EXPECT_TRUE(Body(request) == expected) << "multipart body differs from the expected layout";
}

// The descriptor maps names to values. Members named image and mask are read as files and sent
// with their content; any other member, including File with a capital F, goes as a UTF-8 text
// part, and no part uses quoted-printable.
TEST_F(ClientWire, DescriptorMembersBecomeFilesOrPlainUTF8Fields) {
  TTempDir dir;
  // The name holds a quote, a backslash and an umlaut, so the descriptor's escaping must
  // round-trip back to the real path.
  const std::string image = dir / "a \"quoted\" \\ näme.png";
  const std::string mask = dir / "mask.png";
  WriteAll(image, std::string("\x89PNG\r\n\x1a\n", 8));
  WriteAll(mask, "mask");
  auto descriptor = std::make_shared<TqorJSON>();
  descriptor->SetEscapeStrings(true);
  descriptor->AddPair("image", image);
  descriptor->AddPair("mask", mask);
  descriptor->AddPair("prompt", "Hello world, Übersetzung");
  descriptor->AddPair("File", "not a file");
  FClient.DoOpenAIPostMultipart("/images/edits", descriptor->Text(), "");
  const std::string body = Body(Sent());
  EXPECT_NE(body.find("name=\"image\"; filename="), std::string::npos);
  // The 14 bytes are the header end (4), the 8-byte PNG signature, then the part's closing CRLF
  // (2).
  EXPECT_NE(body.find(std::string("\r\n\r\n\x89PNG\r\n\x1a\n\r\n", 14)), std::string::npos);
  EXPECT_NE(body.find("name=\"mask\"; filename=\"mask.png\""), std::string::npos);
  EXPECT_NE(body.find("\r\n\r\nmask\r\n"), std::string::npos);
  EXPECT_NE(body.find("\r\n\r\nHello world, Übersetzung\r\n"), std::string::npos);
  EXPECT_NE(body.find("name=\"File\"\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\nnot a file\r\n"),
            std::string::npos);
  EXPECT_EQ(body.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
}

TEST_F(ClientWire, EveryCharacterOfAPathReachesTheFileSystem) {
  TTempDir dir;
  for (const std::string name : {"with space.wav", "quo\"te.wav", "back\\slash.wav", "ünïcødé €.wav", "[bracket.wav"}) {
    FServer.Clear();
    const std::string path = dir / name;
    // Each file's content embeds its own name, so the body check shows that the right file was
    // read.
    WriteAll(path, "RIFF" + name);
    TqorOpenAIClass_Request_Translation request;
    request.SetFilename(path);
    request.SetModel("whisper-1");
    FClient.CreateTranslationFromFile(request);
    EXPECT_NE(Body(Sent()).find("\r\n\r\nRIFF" + name + "\r\n"), std::string::npos) << name;
  }
}

TEST_F(ClientWire, AMissingUploadFailsBeforeAnythingIsSent) {
  // A missing local file throws before any connection is made.
  EXPECT_THROW(FClient._UploadFile("/nonexistent/train.jsonl", "fine-tune"), std::exception);
  EXPECT_TRUE(FServer.Requests().empty());
}

// PercentEncode works on UTF-16 code units, not UTF-8 bytes. So é (U+00E9) gives %E9, € (U+20AC)
// gives %20AC, and the emoji's surrogate pair gives %D83D%DE00.
TEST(PercentEncode, EncodesEveryUTF16CodeUnitButTheUnreserved) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"whisper-1", "whisper-1"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"two words", "two%20words"},
      {"a/b", "a%2Fb"},
      {"line\n", "line%0A"},
      {"é", "%E9"},
      {"€", "%20AC"},
      {"\xF0\x9F\x98\x80", "%D83D%DE00"},
      {"%", "%25"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(PercentEncode(text), encoded) << text;
}

}  // namespace
}  // namespace qor::test
