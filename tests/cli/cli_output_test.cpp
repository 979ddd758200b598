// The plain form of answers the mock server never gives, played by the tests' own server: decoded
// text, several items, the non-JSON audio formats, and answers that must not pass as success.

#include <gtest/gtest.h>

#include "cli_support.h"
#include "support/RawServer.h"

namespace qor::test {
namespace {

// Builds a full HTTP/1.1 answer for the server to play. Any status but 200 gets the reason phrase
// "Failed", and Content-Length counts the body's bytes, so a 4-byte body gives "Content-Length:
// 4". "Connection: close" ends each exchange after the body.
std::string Answer(int aStatus, const std::string& aBody, const std::string& aType = "application/json") {
  return "HTTP/1.1 " + std::to_string(aStatus) + (aStatus == 200 ? " OK" : " Failed") +
         "\r\nContent-Type: " + aType + "\r\nContent-Length: " + std::to_string(aBody.size()) +
         "\r\nConnection: close\r\n\r\n" + aBody;
}

// Each test plays an answer on the fixture's one server and then runs the command line against it.
class Output : public ::testing::Test {
protected:
  // Both the base URL and a key are set for every run. Without OPENAI_BASE_URL or --base-url,
  // TChild refuses the launch with a logic_error.
  TResult Answered(const std::string& aAnswer, const std::vector<std::string>& aArgs) {
    FServer.Play(aAnswer);
    return RunCLI(aArgs, {{"OPENAI_BASE_URL", FServer.URL("")}, {"OPENAI_API_KEY", "k"}});
  }

  qortest::RawServer FServer;
};

// Body is sent with status 200 as application/json, and Out is the whole expected standard output.
struct TCase {
  const char* Name;
  std::string Body;
  std::vector<std::string> Args;
  std::string Out;
};

// A choice or embedding with nothing in it still prints an empty line. Moderation names only
// categories set to true, and "flagged" alone decides between "flagged:" and "not flagged", which
// is why the first result prints "not flagged" despite "hate":true. The violence/self-harm result
// prints "self-harm, violence" though its body lists violence first.
TEST_F(Output, PlainFormOfAnswers) {
  const TCase cases[] = {
      {"escapes decoded", R"({"text":"Caf\u00e9 \"au lait\"\nsecond line"})",
       {"translate", "samples/french.mp3"}, "Café \"au lait\"\nsecond line\n"},
      {"one model id a line", R"({"object":"list","data":[{"id":"a"},{"id":"b","owned_by":"x"}]})",
       {"models"}, "a\nb\n"},
      {"each chat choice", R"({"choices":[{"message":{"content":"one"}},{"message":{"content":"two"}},{}]})",
       {"chat", "Hi", "-n", "3"}, "one\ntwo\n\n"},
      {"each completion choice", R"({"choices":[{"text":"x"},{"text":"y"}]})", {"completion", "p", "-n", "2"},
       "x\ny\n"},
      {"vector numbers shortest exact", R"({"data":[{"embedding":[0.5,-1e-7,3,0.1]},{"embedding":[]}]})",
       {"embeddings", "text"}, "0.5 -1e-07 3 0.1\n\n"},
      {"image data without URL", R"({"data":[{"url":"https://x/1.png"},{"b64_json":"iVBORw0K"}]})",
       {"image", "an otter"}, "https://x/1.png\niVBORw0K\n"},
      {"moderation per input",
       R"({"results":[{"flagged":false,"categories":{"hate":true}},)"
       R"({"flagged":true,"categories":{"violence":true,"self-harm":true,"hate":false}}]})",
       {"moderation", "text"}, "not flagged\nflagged: self-harm, violence\n"},
      {"file fields", R"({"id":"file-1","purpose":"fine-tune","bytes":140,"filename":"data.jsonl"})",
       {"files", "get", "file-1"}, "file-1\tfine-tune\t140\tdata.jsonl\n"},
      {"fine-tune events",
       R"({"data":[{"created_at":1614807352,"level":"info","message":"Job enqueued."},{"created_at":1614807356,"level":"info","message":"Job started."}]})",
       {"fine-tunes", "events", "ft-1"}, "1614807352\tinfo\tJob enqueued.\n1614807356\tinfo\tJob started.\n"},
      {"raw body as received", "{ \"text\" : \"Caf\\u00e9\" }", {"translate", "samples/french.mp3", "--raw"},
       "{ \"text\" : \"Caf\\u00e9\" }\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Answered plays the case's body before each run, so every run gets its own answer.
    const TResult result = Answered(Answer(200, c.Body), c.Args);
    EXPECT_EQ(result.Status, 0) << Describe(result);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Err, "");
  }
}

// The srt text ends in "\n" and Out must equal it exactly, so the command line adds no line break
// of its own to a text/plain audio answer.
TEST_F(Output, TextFormatsOfAudioAnswersAreTakenWhole) {
  const std::string srt = "1\n00:00:00,000 --> 00:00:02,000\nGood morning.\n";
  const TResult result = Answered(Answer(200, srt, "text/plain"),
                                  {"transcribe", "samples/german.mp3", "--response-format", "srt"});
  EXPECT_EQ(result.Status, 0) << Describe(result);
  EXPECT_EQ(result.Out, srt);
}

TEST_F(Output, FileContentIsWrittenByteForByte) {
  // Without a final line break, any newline the command line added would show up as a difference.
  const std::string content = "{\"prompt\":\"a\"}\n{\"prompt\":\"b\"}";  // no final line break
  for (const char* raw : {"", "--raw"}) {
    std::vector<std::string> args{"files", "content", "file-1"};
    // The empty string stands for the plain form, and only "--raw" is appended.
    if (*raw) args.push_back(raw);
    const TResult result = Answered(Answer(200, content, "application/octet-stream"), args);
    EXPECT_EQ(result.Status, 0) << Describe(result);
    EXPECT_EQ(result.Out, content);
  }
}

// A refused deletion ("deleted":false) fails even though its status is 200. The last case has an
// empty Err, which find matches at position 0, so for it only the "qor-openai: " prefix is
// checked.
TEST_F(Output, AnswersThatMustNotPassAsSuccess) {
  const struct {
    const char* Name;
    std::string Answer;
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {"server error with its body", Answer(500, R"({"error":{"message":"The server had an error"}})"),
       {"models"}, "The server had an error"},
      {"file kept", Answer(200, R"({"id":"file-1","object":"file","deleted":false})"), {"files", "delete", "file-1"},
       "did not delete file-1"},
      {"model kept", Answer(200, R"({"id":"ft-x","deleted":false})"), {"delete-model", "ft-x"},
       "did not delete ft-x"},
      {"typed answer that is no JSON", Answer(200, "<html>Bad gateway</html>", "text/html"), {"models"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TResult result = Answered(c.Answer, c.Args);
    EXPECT_EQ(result.Status, 1) << Describe(result);
    EXPECT_EQ(result.Out, "");
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(result.Err.rfind("qor-openai: ", 0), 0u) << result.Err;
    EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
  }
  // The raw operation does not judge the body.
  const TResult raw = Answered(Answer(200, "<html>Bad gateway</html>", "text/html"), {"models", "--raw"});
  // Here --raw adds a line break to the body and exits 0, unlike file content, which is written
  // without one.
  EXPECT_EQ(raw.Status, 0) << Describe(raw);
  EXPECT_EQ(raw.Out, "<html>Bad gateway</html>\n");
}

}  // namespace
}  // namespace qor::test
