// Exit status and standard error: 2 for usage mistakes (caught before anything is sent), 1 when
// the service or the connection fails, with the reason on standard error and nothing on
// standard output.

#include <gtest/gtest.h>

#include "cli_support.h"
#include "support/RawServer.h"

namespace qor::test {
namespace {

// One usage case: the arguments, and a part of the message expected on standard error.
struct TUsageCase {
  std::vector<std::string> Args;
  std::string Err;  // part of the message
};

// The server would answer any request with 200 and "{}". Its empty request list at the end shows
// that no case got past argument checking, even with a valid URL and key set.
TEST(ExitStatus, UsageMistakesGiveTwoAndSendNothing) {
  qortest::RawServer server;
  server.Play("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  // The cases cover a missing command, a missing subcommand or id, an unknown option, a missing
  // file, options that exclude each other, values out of range, and --raw combined with options it
  // does not allow.
  const TUsageCase cases[] = {
      {{}, "a command is needed: completion, chat"},
      {{"files"}, "files needs a command: list, upload, get, delete, content"},
      {{"fine-tunes", "get"}, "fine-tune-id is required"},
      {{"speak"}, "speak"},
      {{"models", "--verbose"}, "--verbose"},
      {{"translate"}, "give an audio file or --record SECONDS"},
      {{"translate", "no-such-recording.mp3"}, "no-such-recording.mp3"},
      {{"translate", "samples/german.mp3", "--record", "2"}, "excludes"},
      {{"transcribe", "--record", "0"}, "--record"},
      {{"transcribe", "samples/german.mp3", "--temperature", "1.5"}, "--temperature"},
      {{"image-variation", "no-such-image.png"}, "no-such-image.png"},
      {{"image", "an otter", "-n", "0"}, "--n"},
      {{"completion", "Say this", "--temperature", "0"}, "temperature must be above 0"},
      {{"chat", "Hello", "--temperature", "2.5"}, "temperature must be above 0"},
      {{"completion", "Say this", "-n", "2", "--raw"}, "--n cannot be used with --raw"},
      {{"--raw", "chat", "Hello", "--system", "Be brief"}, "--system cannot be used with --raw"},
      {{"--raw", "translate", "samples/german.mp3", "--prompt", "x"}, "--prompt cannot be used with --raw"},
      {{"--raw", "image", "an otter", "--size", "256x256"}, "--size cannot be used with --raw"},
      {{"--raw", "moderation", "text", "--model", "m"}, "--model cannot be used with --raw"},
  };
  for (const auto& [args, err] : cases) {
    std::string line;
    // The joined arguments name the failing case in the trace.
    for (const auto& a : args) line += a + " ";
    SCOPED_TRACE(line);
    // Base URL and key are both given, so exit status 2 can only come from the arguments.
    const TResult result = RunCLI(args, {{"OPENAI_BASE_URL", server.URL("")}, {"OPENAI_API_KEY", "k"}});
    EXPECT_EQ(result.Status, 2) << Describe(result);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find(err), std::string::npos) << result.Err;
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST(ExitStatus, HelpAndVersionGiveZero) {
  const TEnv env{{"OPENAI_BASE_URL", "http://127.0.0.1:1"}};
  const TResult help = RunCLI({"--help"}, env);
  EXPECT_EQ(help.Status, 0);
  // The help text must list these commands.
  for (const char* command : {"translate", "fine-tunes", "image-variation", "delete-model"})
    EXPECT_NE(help.Out.find(command), std::string::npos) << command;
  const TResult version = RunCLI({"--version"}, env);
  EXPECT_EQ(version.Status, 0);
  // The version is printed alone, with a line break.
  EXPECT_EQ(version.Out, "2023.3.0\n");
}

// One service failure: the arguments, the environment to run with, and a part of the expected
// standard error.
struct TFailureCase {
  std::vector<std::string> Args;
  TEnv Env;
  std::string Err;
};

TEST(ExitStatus, ServiceFailuresGiveOneWithTheAnswerOnStandardError) {
  // No OPENAI_API_KEY is set here, so the mock server refuses with 401.
  const TEnv noKey{{"OPENAI_BASE_URL", Prism().BaseURL()}};
  const TFailureCase cases[] = {
      // The mock server demands a bearer key and checks requests against the contract.
      {{"translate", "samples/german.mp3"}, noKey, "401 Unauthorized"},
      {{"--raw", "models"}, noKey, "401 Unauthorized"},
      {{"chat", "Hello", "--role", "narrator"}, PrismUser(), "422 Unprocessable Entity"},
      {{"chat", "Hello", "--role", "narrator", "--raw"}, PrismUser(), "messages.0.role"},
  };
  // Every case must exit with 1, print nothing to standard output, and start standard error with
  // the program's prefix.
  for (const auto& [args, env, err] : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const TResult result = RunCLI(args, env);
    EXPECT_EQ(result.Status, 1) << Describe(result);
    EXPECT_EQ(result.Out, "");
    // rfind with start position 0 only matches at the beginning, so this is a prefix test.
    EXPECT_EQ(result.Err.rfind("qor-openai: ", 0), 0u) << result.Err;
    EXPECT_NE(result.Err.find(err), std::string::npos) << result.Err;
  }
}

TEST(ExitStatus, ConnectionFailureGivesOne) {
  // The base URL is given as an option with a port from FreeLoopbackPort. The run must end with
  // status 1, an empty standard output and the program's prefix on standard error.
  const std::string closed = "http://127.0.0.1:" + std::to_string(FreeLoopbackPort());
  const TResult result = RunCLI({"models", "--base-url", closed});
  EXPECT_EQ(result.Status, 1) << Describe(result);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err.rfind("qor-openai: ", 0), 0u) << result.Err;
}

}  // namespace
}  // namespace qor::test
