// Key, organization and base URL from the environment or from flags (a flag wins), global options
// before or after the command, and the protocol log.

#include <gtest/gtest.h>

#include <optional>

#include "alsa/fed_microphone.h"
#include "cli_support.h"
#include "support/RawServer.h"

namespace qor::test {
namespace {

// The body is 37 bytes, a list with the single model "m", matching Content-Length. Any change to
// the body must update that number.
const std::string cModels = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 37\r\n"
                            "Connection: close\r\n\r\n{\"object\":\"list\",\"data\":[{\"id\":\"m\"}]}";

// The value of a header line of the request, or nullopt without one.
std::optional<std::string> Header(const std::string& aRequest, const std::string& aName) {
  // The head ends after the first "\r\n" of the blank line, so its last header line still ends in
  // "\r\n" for the search below. A request with no blank line makes find return npos, and npos + 2
  // wraps to 1, so only the first character is kept and no header is found.
  const std::string head = aRequest.substr(0, aRequest.find("\r\n\r\n") + 2);
  // Putting "\r\n" in front anchors the name at the start of a line. A value that contains the
  // name cannot match, and neither can the request line. The match is case-sensitive.
  const auto at = head.find("\r\n" + aName + ":");
  if (at == std::string::npos) return std::nullopt;
  // Skips the "\r\n", the name and the ":" (3 + name length), then one optional space.
  auto start = at + 3 + aName.size();
  if (head[start] == ' ') ++start;
  // For example, "Authorization: Bearer sk-env" gives "Bearer sk-env".
  return head.substr(start, head.find("\r\n", start) - start);
}

class Settings : public ::testing::Test {
protected:
  // The answer is played once. Every later run in the test, after Sent's Clear, is still expected
  // to print "m\n".
  void SetUp() override { FServer.Play(cModels); }

  // The request the command line sent; the run must succeed.
  std::string Sent(std::vector<std::string> aArgs, TEnv aEnv) {
    // Clearing first leaves only this run's request in Requests, which the size-1 check needs.
    FServer.Clear();
    const TResult result = RunCLI(std::move(aArgs), std::move(aEnv));
    EXPECT_EQ(result.Status, 0) << Describe(result);
    EXPECT_EQ(result.Out, "m\n");
    const auto requests = FServer.Requests();
    EXPECT_EQ(requests.size(), 1u);
    // When no request arrived, an empty string lets callers' substr and Header run without
    // indexing a missing element.
    return requests.empty() ? std::string() : requests[0];
  }

  qortest::RawServer FServer;
  // FServer is declared above, so it is constructed before this initializer calls URL.
  const std::string FBase = FServer.URL("");
  // Nothing listens there: a request that goes to it fails the run.
  const std::string FDeadBase = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
};

TEST_F(Settings, FlagsWinOverTheEnvironment) {
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    TEnv Env;
    std::optional<std::string> Authorization;
    std::optional<std::string> Organization;
  } cases[] = {
      {"key from the environment", {"models"}, {{"OPENAI_API_KEY", "sk-env"}}, "Bearer sk-env", std::nullopt},
      {"key from the flag", {"--api-key", "sk-flag", "models"}, {}, "Bearer sk-flag", std::nullopt},
      {"flag over environment", {"--api-key", "sk-flag", "models"}, {{"OPENAI_API_KEY", "sk-env"}}, "Bearer sk-flag",
       std::nullopt},
      {"empty variable counts as unset", {"models"}, {{"OPENAI_API_KEY", ""}, {"OPENAI_ORG_ID", ""}}, "Bearer",
       std::nullopt},
      {"organization from the environment", {"models"}, {{"OPENAI_ORG_ID", "org-env"}}, "Bearer", "org-env"},
      {"organization flag over environment", {"--organization", "org-flag", "models"}, {{"OPENAI_ORG_ID", "org-env"}},
       "Bearer", "org-flag"},
      {"global options after the command", {"models", "--api-key", "sk-late", "--organization", "org-late"}, {},
       "Bearer sk-late", "org-late"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEnv env = c.Env;
    env["OPENAI_BASE_URL"] = FBase;
    const std::string request = Sent(c.Args, env);
    auto authorization = Header(request, "Authorization");
    // With no key the header is "Bearer" plus trailing spaces, and trimming them gives exactly
    // "Bearer". That is why the empty-key cases expect "Bearer".
    if (authorization) authorization = authorization->substr(0, authorization->find_last_not_of(' ') + 1);
    EXPECT_EQ(authorization, c.Authorization);
    EXPECT_EQ(Header(request, "OpenAI-Organization"), c.Organization);
  }
}

TEST_F(Settings, BaseURLFromEnvironmentOrFlag) {
  // Each prefix stops at "HTTP/1.", so the check holds for HTTP/1.0 and HTTP/1.1 alike.
  EXPECT_EQ(Sent({"models"}, {{"OPENAI_BASE_URL", FBase}}).substr(0, 19), "GET /models HTTP/1.");
  EXPECT_EQ(Sent({"models"}, {{"OPENAI_BASE_URL", FServer.URL("/v1/")}}).substr(0, 22), "GET /v1/models HTTP/1.");
  EXPECT_EQ(Sent({"--base-url", FBase, "models"}, {{"OPENAI_BASE_URL", FDeadBase}}).substr(0, 11), "GET /models");
  // The dead base alone fails the run, so the line above proves the request followed the flag.
  EXPECT_EQ(RunCLI({"models"}, {{"OPENAI_BASE_URL", FDeadBase}}).Status, 1);
}

TEST_F(Settings, LogFileRecordsTheExchangeWithTheKeyMasked) {
  TTempDir dir;
  const std::string log = dir / "protocol.log";
  // A second run below reuses this file to show that a run without --log leaves it alone.
  Sent({"--log", log, "--api-key", "sk-secret-4711", "models"}, {{"OPENAI_BASE_URL", FBase}});
  const std::string text = ReadAll(log);
  EXPECT_NE(text.find("GET /models"), std::string::npos) << text;
  EXPECT_NE(text.find("\"id\":\"m\""), std::string::npos) << text;
  EXPECT_EQ(text.find("sk-secret-4711"), std::string::npos) << text;

  // The log is off without --log.
  Sent({"models"}, {{"OPENAI_BASE_URL", FBase}});
  // The file must be byte for byte what the first run left.
  EXPECT_EQ(ReadAll(log), text);
}

}  // namespace
}  // namespace qor::test
