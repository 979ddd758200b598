// The client's options: copy rules, and the lazy hand-over of the log settings to the HTTP layer.

#include <gtest/gtest.h>

#include <filesystem>

#include "alsa/fed_microphone.h"
#include "client_support.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

TEST(ClientOptions, FreshOptionsAreEmpty) {
  TqorHTTPOpenAI_Options options;
  EXPECT_EQ(options.ApiKey(), "");
  EXPECT_EQ(options.Organization(), "");
  EXPECT_FALSE(options.LogOptions().Enabled());
  EXPECT_EQ(options.LogOptions().FileName(), "");
  EXPECT_EQ(options.BaseURL(), "");
}

TEST(ClientOptions, AssignCopiesIntoTheOwnedObjects) {
  TqorHTTPOpenAI_Options source, target;
  source.SetApiKey("sk-1");
  source.SetOrganization("org-1");
  source.LogOptions().SetEnabled(true);
  source.LogOptions().SetFileName("/tmp/log.txt");
  // The address is taken before Assign to show that Assign copies into the log options object the
  // target already owns, instead of replacing it.
  const TqorHTTPOpenAILog_Options* ownLog = &target.LogOptions();
  target.Assign(source);
  EXPECT_EQ(target.ApiKey(), "sk-1");
  EXPECT_EQ(target.Organization(), "org-1");
  EXPECT_TRUE(target.LogOptions().Enabled());
  EXPECT_EQ(target.LogOptions().FileName(), "/tmp/log.txt");
  EXPECT_EQ(&target.LogOptions(), ownLog);

  TqorHTTP_API_OpenAI client;
  // SetOpenAIOptions copies the values. Changing the source afterwards leaves the client's key at
  // sk-1.
  client.SetOpenAIOptions(source);
  source.SetApiKey("sk-2");
  EXPECT_EQ(client.OpenAIOptions().ApiKey(), "sk-1");
}

TEST(ClientOptions, AssignRefusesAForeignSource) {
  TqorHTTPOpenAI_Options options;
  TqorHTTPOpenAILog_Options log;
  try {
    // Assign accepts only a source of its own class. A log options object is refused with a
    // message naming both classes, and the reverse assignment also throws.
    options.Assign(log);
    FAIL() << "no exception";
  } catch (const EqorAssignError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TqorHTTPOpenAILog_Options to a TqorHTTPOpenAI_Options");
  }
  EXPECT_THROW(log.Assign(options), EqorAssignError);
}

// The log file name reaches the HTTP layer only when logging is switched on. A name changed while
// already enabled is not used until logging is switched off and on again.
TEST(ClientLog, ANewFileNameWaitsForTheSwitchToChange) {
  TTempDir dir;
  const std::string first = dir / "first.log", second = dir / "second.log";
  qortest::RawServer server;
  server.Play(Answer(200, "OK", "{}"));
  TestClient client("http://127.0.0.1:" + std::to_string(server.Port()), "sk-secret-key");
  auto& log = client.OpenAIOptions().LogOptions();

  log.SetEnabled(true);
  log.SetFileName(first);
  client._GetModels();
  ASSERT_TRUE(fs::exists(first));
  const std::string firstLog = FileBytes(first);
  EXPECT_NE(firstLog.find("Sent "), std::string::npos);
  EXPECT_EQ(firstLog.find("sk-secret-key"), std::string::npos) << "the key must not reach the log";
  // The log file is created with no group or other permission bits set.
  EXPECT_EQ(fs::status(first).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  log.SetFileName(second);
  client._GetModels();
  EXPECT_FALSE(fs::exists(second));
  // The second request was still logged into the first file, which grew, while the new name was
  // not yet used.
  EXPECT_GT(FileBytes(first).size(), firstLog.size());

  log.SetEnabled(false);
  client._GetModels();
  log.SetEnabled(true);
  client._GetModels();
  EXPECT_TRUE(fs::exists(second));
}

}  // namespace
}  // namespace qor::test
