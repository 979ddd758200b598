// The window's logic around its key: reading it at start-up, handing each change to the client,
// writing it back at the end; and how results are put into the log.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "app/qorKeyStore.h"
#include "app_support.h"

namespace qor::test {
namespace {

// Fixture whose controller sits in a std::optional, so each test can first write or skip the INI
// file in its folder, and only then build the controller and run FormCreate.
class ControllerKey : public ::testing::Test {
protected:
  TProgramFolder FFolder;
  TRecordingView FView;
  std::optional<TqorTranslationController> FController;

  // Every test must call this before touching FController. The base URL given here is the one a
  // lazily made client gets, as the first test checks.
  void Create() {
    FController.emplace(FView, FFolder.Settings("http://127.0.0.1:9"));
    FController->FormCreate();
  }
  // FormDestroy runs before the optional is cleared. Tests read the stored key only after this,
  // because writing the file belongs to FormDestroy and not to the controller's destructor.
  void Destroy() {
    FController->FormDestroy();
    FController.reset();
  }
};

// With no INI file, the key field stays empty and no client exists. The first OpenAI() call makes
// one with an empty key and the settings' base URL, and FormDestroy then creates the file with an
// empty entry.
TEST_F(ControllerKey, WithoutAnIniFileTheKeyIsEmptyAndNoClientExistsUntilFirstUse) {
  Create();
  EXPECT_EQ(FView.Key, "");
  EXPECT_FALSE(FController->HasOpenAI());
  EXPECT_FALSE(fs::exists(FFolder.Ini()));

  // Calling OpenAI() is what creates the client, so HasOpenAI only turns true after this line.
  EXPECT_EQ(FController->OpenAI().OpenAIOptions().ApiKey(), "");
  EXPECT_TRUE(FController->HasOpenAI());
  EXPECT_EQ(FController->OpenAI().OpenAIOptions().BaseURL(), "http://127.0.0.1:9");

  Destroy();
  EXPECT_EQ(ReadAll(FFolder.Ini()), "[OPENAI]\nAPI_KEY=\n");
  // Masking st_mode with 0777 keeps the permission bits, and 0600 means read and write for the
  // owner only.
  struct stat info {};
  ASSERT_EQ(::stat(FFolder.Ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ControllerKey, AStoredKeyCreatesTheClientAtStartUpWithThatKey) {
  WriteAll(FFolder.Ini(), "[OPENAI]\nAPI_KEY=sk-stored\n");
  Create();
  EXPECT_EQ(FView.Key, "sk-stored");
  ASSERT_TRUE(FController->HasOpenAI());
  EXPECT_EQ(FController->OpenAI().OpenAIOptions().ApiKey(), "sk-stored");
}

// An empty stored value counts as no key, so FormCreate makes no client.
TEST_F(ControllerKey, AnEmptyStoredKeyLeavesTheClientUncreated) {
  WriteAll(FFolder.Ini(), "[OPENAI]\nAPI_KEY=\n");
  Create();
  EXPECT_FALSE(FController->HasOpenAI());
}

// Each typed text reaches the client at once, while the file keeps "sk-old" through every step.
// Only FormDestroy writes the last text, "sk-new".
TEST_F(ControllerKey, EachKeystrokeReachesTheClientAndOnlyTheEndWritesTheFile) {
  WriteAll(FFolder.Ini(), "[OPENAI]\nAPI_KEY=sk-old\n");
  Create();
  for (const std::string text : {"sk-old!", "s", "sk", "sk-", "sk-n", "sk-ne", "sk-new"}) {
    FView.Type(*FController, text);
    EXPECT_EQ(FController->OpenAI().OpenAIOptions().ApiKey(), text);
    EXPECT_EQ(ReadStoredKey(FFolder.Ini()), "sk-old");
  }
  Destroy();
  EXPECT_EQ(ReadStoredKey(FFolder.Ini()), "sk-new");
}

// Clearing the field is stored as an empty entry, not as a missing one, and the rest of the file
// is rewritten in the plain layout.
TEST_F(ControllerKey, AKeyTypedAndDeletedAgainIsStoredEmpty) {
  WriteAll(FFolder.Ini(), "[OPENAI]\nAPI_KEY=sk-old\n");
  Create();
  FView.Type(*FController, "");
  EXPECT_EQ(FController->OpenAI().OpenAIOptions().ApiKey(), "");
  Destroy();
  EXPECT_EQ(ReadAll(FFolder.Ini()), "[OPENAI]\nAPI_KEY=\n");
}

// SetOpenAI takes ownership of the given client and returns that same object. Neither the stored
// key nor the settings' base URL is applied to it, so BaseURL stays empty.
TEST_F(ControllerKey, AnAssignedClientIsTakenAsItIs) {
  Create();
  auto client = std::make_unique<TqorHTTP_API_OpenAI>();
  client->OpenAIOptions().SetApiKey("sk-given");
  TqorHTTP_API_OpenAI* given = client.get();
  FController->SetOpenAI(std::move(client));
  EXPECT_EQ(&FController->OpenAI(), given);
  EXPECT_EQ(given->OpenAIOptions().ApiKey(), "sk-given");
  EXPECT_EQ(given->OpenAIOptions().BaseURL(), "");
}

TEST_F(ControllerKey, AnUnwritableKeyStoreFailsAtTheEndWithThePath) {
  Create();
  FView.Type(*FController, "sk-lost");
  // With a directory in place of the file, typing still succeeds, and the failure only appears
  // when FormDestroy writes.
  fs::create_directory(FFolder.Ini());  // a folder where the file should be
  try {
    FController->FormDestroy();
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + FFolder.Ini());
  }
}

// ShowResult replaces the whole log. It turns "\r\n" and a lone "\r" into "\n" and drops one
// trailing line break, while blank lines inside stay. For example, "one\rtwo\nthree" becomes
// "one\ntwo\nthree".
TEST(ControllerResult, TheTextReplacesTheLogLineBreaksNormalised) {
  const struct {
    std::string Text;
    std::string Log;
  } cases[] = {
      {"Hello.", "Hello."},
      {"one\r\ntwo", "one\ntwo"},
      {"one\rtwo\nthree", "one\ntwo\nthree"},
      {"one\n\ntwo", "one\n\ntwo"},
      {"last line ends\r\n", "last line ends"},
      {"", ""},
  };
  TRecordingView view;
  // Default settings are enough here, because ShowResult needs neither a key store nor a URL.
  TqorTranslationController controller(view, {});
  for (const auto& c : cases) {
    view.Log = "earlier content";
    controller.ShowResult(c.Text);
    EXPECT_EQ(view.Log, c.Log) << c.Text;
  }
}

// SamplePath joins the folder of ProgramPath with the sample's name. For "/openai-translation"
// that folder is the root, which gives "/french.mp3".
TEST(ControllerSamples, TheSampleLiesInTheProgramsFolder) {
  TRecordingView view;
  TqorTranslationSettings settings;
  settings.ProgramPath = "/opt/translation/openai-translation";
  EXPECT_EQ(TqorTranslationController(view, settings).SamplePath("german.mp3"), "/opt/translation/german.mp3");
  settings.ProgramPath = "/openai-translation";
  EXPECT_EQ(TqorTranslationController(view, settings).SamplePath("french.mp3"), "/french.mp3");
}

TEST(ControllerSettings, TheBaseURLComesFromTheEnvironmentWhenSet) {
  ::setenv("OPENAI_BASE_URL", "http://127.0.0.1:4010", 1);
  // FromEnvironment reads OPENAI_BASE_URL at each call, so the two calls around unsetenv see it
  // set and then absent.
  const auto set = TqorTranslationSettings::FromEnvironment();
  ::unsetenv("OPENAI_BASE_URL");
  const auto unset = TqorTranslationSettings::FromEnvironment();
  EXPECT_EQ(set.BaseURL, "http://127.0.0.1:4010");
  EXPECT_EQ(unset.BaseURL, "");
  // ProgramPath is the running test binary itself, and the key store is that name plus ".ini".
  EXPECT_EQ(fs::path(set.ProgramPath).filename(), "qor_app_tests");
  EXPECT_EQ(fs::path(set.KeyStorePath).filename(), "qor_app_tests.ini");
}

// RecordingStatus takes milliseconds and rounds up to whole seconds: 6001 ms shows 7 s, and 1 ms
// still shows 1 s.
TEST(ControllerStatus, TheCountdownRoundsSecondsUp) {
  EXPECT_EQ(RecordingStatus(10000), "Recording… 10 s left");
  EXPECT_EQ(RecordingStatus(6001), "Recording… 7 s left");
  EXPECT_EQ(RecordingStatus(1), "Recording… 1 s left");
}

}  // namespace
}  // namespace qor::test
