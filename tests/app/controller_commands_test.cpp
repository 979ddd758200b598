// The two translate commands of the window's logic: against the mock server, against a loopback
// server of the tests' own for what goes on the wire and for errors, and with the fed microphone.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <optional>

#include "app_support.h"
#include "client_support.h"
#include "support/qorPrismServer.h"

namespace qor::test {
namespace {

// Put into the log before each command, so tests can check that errors and cancels leave the log
// as it was.
const std::string cEarlierLog = "the earlier translation";

// Sets TMPDIR for the recordings while it lives.
class TTempFolderSetting {
public:
  // Remembers an earlier TMPDIR, if one was set, so the destructor can restore it or remove the
  // variable when there was none.
  explicit TTempFolderSetting(const fs::path& aFolder) {
    if (const char* old = std::getenv("TMPDIR")) FOld = old;
    ::setenv("TMPDIR", aFolder.c_str(), 1);
  }
  ~TTempFolderSetting() {
    if (FOld)
      ::setenv("TMPDIR", FOld->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

private:
  std::optional<std::string> FOld;
};

// Commands against a loopback server that plays what each test asks for.
class ControllerCommands : public FedMicrophoneTest {
protected:
  // Every test starts with the earlier log and with the key "sk-test" typed through the change
  // event after FormCreate, as a user would.
  void SetUp() override {
    FedMicrophoneTest::SetUp();
    FView.Log = cEarlierLog;
    FController.FormCreate();
    FView.Type(FController, "sk-test");
  }

  // Clicks on the test thread, which acts as the GUI thread, then runs posted actions until the
  // controller is idle. A failed ASSERT here ends only this helper, not the calling test.
  void Click(void (TqorTranslationController::*aHandler)()) {
    (FController.*aHandler)();
    ASSERT_TRUE(FView.RunUntil([this] { return !FController.Busy(); })) << "the command did not end";
  }
  void TranslateFile() { Click(&TqorTranslationController::btnTranslateFromAudioClick); }
  void TranslateVoice() { Click(&TqorTranslationController::btnTranslateFromVoiceClick); }

  // Members are built in declaration order. The server and folder exist before FController, whose
  // base URL takes the server's port, and FTemp has set TMPDIR to FDir by then. Destruction runs
  // in reverse, so the controller goes before the view it writes to.
  qortest::RawServer FServer;
  TProgramFolder FFolder;
  TTempFolderSetting FTemp{FDir.Path()};
  TRecordingView FView;
  TqorTranslationController FController{FView, FFolder.Settings("http://127.0.0.1:" + std::to_string(FServer.Port()))};
};

// Of the two keys typed before the click, only the later one is sent. The sample selected in the
// view goes out under its own name with its exact bytes.
TEST_F(ControllerCommands, TheSampleNextToTheProgramGoesOutWithTheKeyTypedLast) {
  FServer.Play(Answer(200, "OK", R"({"text":"Good morning."})"));
  FView.Type(FController, "sk-first");
  FView.Type(FController, "sk-second");
  FView.Sample = "spanish.mp3";
  TranslateFile();
  EXPECT_EQ(FView.Log, "Good morning.");
  EXPECT_TRUE(FView.Errors.empty());

  const std::string request = FServer.WaitForRequest(0);
  EXPECT_EQ(RequestLine(request), "POST /audio/translations HTTP/1.0");
  EXPECT_EQ(HeaderValue(request, "Authorization"), "Bearer sk-second");
  const std::string body = Body(request);
  EXPECT_NE(body.find("filename=\"spanish.mp3\""), std::string::npos);
  EXPECT_NE(body.find(FileBytes(FFolder.Path() / "spanish.mp3")), std::string::npos);
  const auto model = body.find("name=\"model\"");
  ASSERT_NE(model, std::string::npos);
  // The search starts at the model part's header, so the value must be the text between that
  // part's blank line and the next boundary.
  EXPECT_NE(body.find("\r\n\r\nwhisper-1\r\n--", model), std::string::npos);
}

TEST_F(ControllerCommands, WhileACommandRunsTheButtonsAreOffAndTheStatusSaysWhy) {
  FServer.Play(Answer(200, "OK", R"({"text":"Good morning."})"));
  // The click itself sets the busy state, before any posted action has run.
  FController.btnTranslateFromAudioClick();
  EXPECT_TRUE(FView.BusyNow);
  EXPECT_TRUE(FController.Busy());
  ASSERT_TRUE(FView.RunUntil([this] { return !FController.Busy(); }));
  EXPECT_FALSE(FView.BusyNow);
  // One status while the request runs, then an empty one once it ends.
  EXPECT_EQ(FView.Statuses, (std::vector<std::string>{"Translating…", ""}));
}

TEST_F(ControllerCommands, TwoTranslationsReplaceEachOther) {
  FServer.Play(Answer(200, "OK", R"({"text":"The first text."})"));
  TranslateFile();
  EXPECT_EQ(FView.Log, "The first text.");
  FServer.Play(Answer(200, "OK", R"({"text":"The second text.\nIts second line."})"));
  FView.Sample = "spanish.mp3";
  TranslateFile();
  EXPECT_EQ(FView.Log, "The second text.\nIts second line.");
}

// Each case queues a success answer first, so a case that wrongly reached the server would put
// that text in the log. Messages are compared as prefixes, so the text after them may vary.
TEST_F(ControllerCommands, ErrorsAreShownWhileTheLogKeepsItsContent) {
  const std::string missing = FFolder.Path() / "french.mp3";
  const struct {
    const char* Name;
    std::function<void()> Arrange;
    void (TqorTranslationController::*Command)();
    std::string Message;
    bool Sent;
  } cases[] = {
      {"service error, an empty key is still sent",
       [this] {
         FView.Type(FController, "");
         FServer.Play(Answer(401, "Unauthorized", R"({"error":{"message":"Incorrect API key provided"}})"));
       },
       &TqorTranslationController::btnTranslateFromAudioClick,
       R"(HTTP/1.1 401 Unauthorized. {"error":{"message":"Incorrect API key provided"}})", true},
      {"missing sample", [this] { FView.Sample = "french.mp3"; },
       &TqorTranslationController::btnTranslateFromAudioClick,
       "Cannot open file \"" + missing + "\". No such file or directory", false},
      {"no capture device", [this] { FConfig.emplace(FDir, "# no default device\n"); },
       &TqorTranslationController::btnTranslateFromVoiceClick, "MCI error", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Drops the previous case's requests, so Requests() tells whether this case sent one.
    FServer.Clear();
    FServer.Play(Answer(200, "OK", R"({"text":"not to be shown"})"));
    FView.Errors.clear();
    FView.Sample = "german.mp3";
    c.Arrange();
    Click(c.Command);
    ASSERT_EQ(FView.Errors.size(), 1u);
    EXPECT_EQ(FView.Errors[0].substr(0, c.Message.size()), c.Message);
    EXPECT_EQ(FView.Log, cEarlierLog);
    EXPECT_FALSE(FView.BusyNow);
    EXPECT_EQ(FServer.Requests().empty(), !c.Sent);
  }
}

TEST_F(ControllerCommands, CancelEndsTheExchangeQuietlyAndTheNextCommandWorks) {
  // The server takes the request and never answers, so only the cancel ends it.
  FServer.Hang();
  FController.btnTranslateFromAudioClick();
  ASSERT_FALSE(FServer.WaitForRequest(0).empty());
  FController.btnTranslateFromAudioClick();  // ignored: one command at a time
  // Also ignored while busy, since the test expects one request in all.
  FController.btnTranslateFromVoiceClick();
  FController.Cancel();
  ASSERT_TRUE(FView.RunUntil([this] { return !FController.Busy(); }));
  EXPECT_TRUE(FView.Errors.empty());
  EXPECT_EQ(FView.Log, cEarlierLog);
  EXPECT_EQ(FView.Statuses.back(), "Cancelled.");
  EXPECT_EQ(FServer.Requests().size(), 1u);

  FServer.Play(Answer(200, "OK", R"({"text":"After the cancel."})"));
  TranslateFile();
  EXPECT_EQ(FView.Log, "After the cancel.");
}

TEST_F(ControllerCommands, AKeyTypedDuringACommandIsTheNextRequestsKey) {
  FServer.Hang();
  FController.btnTranslateFromAudioClick();
  ASSERT_FALSE(FServer.WaitForRequest(0).empty());
  FView.Type(FController, "sk-typed-meanwhile");
  // The worker has the client: the key waits.
  EXPECT_EQ(FController.OpenAI().OpenAIOptions().ApiKey(), "sk-test");
  FController.Cancel();
  ASSERT_TRUE(FView.RunUntil([this] { return !FController.Busy(); }));
  // Applied once the command is over, and used by the next request.
  EXPECT_EQ(FController.OpenAI().OpenAIOptions().ApiKey(), "sk-typed-meanwhile");

  FServer.Clear();
  FServer.Play(Answer(200, "OK", R"({"text":"ok"})"));
  TranslateFile();
  EXPECT_EQ(HeaderValue(FServer.WaitForRequest(0), "Authorization"), "Bearer sk-typed-meanwhile");
}

// Ten seconds of recording with one countdown status per second, then the same translation
// statuses as for a file.
TEST_F(ControllerCommands, TheVoiceCommandRecordsTenSecondsWithACountdownAndSendsThem) {
  FServer.Play(Answer(200, "OK", R"({"text":"Good morning, the weather is very nice today."})"));
  TranslateVoice();
  EXPECT_TRUE(FView.Errors.empty());
  EXPECT_EQ(FView.Log, "Good morning, the weather is very nice today.");
  const std::vector<std::string> statuses = {
      "Recording… 10 s left", "Recording… 9 s left", "Recording… 8 s left", "Recording… 7 s left",
      "Recording… 6 s left",  "Recording… 5 s left", "Recording… 4 s left", "Recording… 3 s left",
      "Recording… 2 s left",  "Recording… 1 s left", "Translating…",        ""};
  EXPECT_EQ(FView.Statuses, statuses);

  // The recording lands in FDir because FTemp points TMPDIR there.
  const std::string recording = FDir / "qorTranslation.wav";
  const auto wave = ReadWave(recording);
  ASSERT_TRUE(wave);
  // The data length equals the recording time in milliseconds times the bytes per millisecond,
  // showing the whole duration was captured.
  EXPECT_EQ(wave->Data.size(), TqorTranslationController::cRecordingTime * cBytesPerMs);
  const std::string body = Body(FServer.WaitForRequest(0));
  EXPECT_NE(body.find("filename=\"qorTranslation.wav\""), std::string::npos);
  EXPECT_NE(body.find(FileBytes(recording)), std::string::npos);
}

// Cancelled during the recording, before any request was made, so no error appears and the log
// keeps its text.
TEST_F(ControllerCommands, ACancelledRecordingShowsNoErrorAndKeepsTheLog) {
  FServer.Hang();
  FController.btnTranslateFromVoiceClick();
  FController.Cancel();
  ASSERT_TRUE(FView.RunUntil([this] { return !FController.Busy(); }));
  EXPECT_TRUE(FView.Errors.empty());
  EXPECT_EQ(FView.Log, cEarlierLog);
  EXPECT_EQ(FView.Statuses.back(), "Cancelled.");
}

// A recorder that stops after writing its file until the test lets it go on: a Cancel given then
// falls before the request exists.
class TPausingRecorderClient : public TqorHTTP_API_OpenAI {
public:
  std::promise<void> Recorded;
  std::promise<void> GoOn;

protected:
  // Writes four bytes, signals the test, then blocks until GoOn is set, ignoring the duration
  // argument. Each promise serves one call only, since a promise hands out its future once.
  void DoRecordAudio(const std::string& aFileName, std::uint32_t) override {
    WriteAll(aFileName, "RIFF");
    Recorded.set_value();
    GoOn.get_future().wait();
  }
};

// A loopback port whose connections are never accepted nor answered: only a cancel ends a
// request sent there.
class TSilentListener {
public:
  // The zeroed address leaves the port at zero, so the system picks a free one, which getsockname
  // reads back. Connections complete into the listen backlog without accept, so a client connects
  // and sends but never gets an answer.
  TSilentListener() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Each call runs only if the one before it succeeded, and any failure throws.
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FSocket, 8) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on loopback");
    FPort = ntohs(address.sin_port);
  }
  ~TSilentListener() { ::close(FSocket); }
  // Not copyable, because two copies would close the same descriptor.
  TSilentListener(const TSilentListener&) = delete;
  TSilentListener& operator=(const TSilentListener&) = delete;
  std::string URL() const { return "http://127.0.0.1:" + std::to_string(FPort); }

private:
  int FSocket = -1;
  int FPort = 0;
};

// The cancel comes after the recording is written but before the pausing client may go on to send,
// so the request it then makes must still stop.
TEST_F(ControllerCommands, ACancelBetweenRecordingAndRequestStillStopsTheRequest) {
  TSilentListener silent;
  auto owned = std::make_unique<TPausingRecorderClient>();
  // Kept so the test can reach the promises after ownership moves into the controller.
  TPausingRecorderClient& client = *owned;
  client.OpenAIOptions().SetBaseURL(silent.URL());
  client.SetReadTimeout(0);  // waits without limit
  FController.SetOpenAI(std::move(owned));
  FController.btnTranslateFromVoiceClick();
  client.Recorded.get_future().wait();
  FController.Cancel();
  client.GoOn.set_value();
  ASSERT_TRUE(FView.RunUntil([this] { return !FController.Busy(); })) << "the request was not stopped";
  EXPECT_TRUE(FView.Errors.empty());
  EXPECT_EQ(FView.Statuses.back(), "Cancelled.");
  EXPECT_EQ(FView.Log, cEarlierLog);
}

// The controller is destroyed while its request hangs. Actions it posted earlier are then run, and
// they must change nothing in the view.
TEST_F(ControllerCommands, GoingAwayDuringACommandStopsItAndShowsNothingMore) {
  FServer.Hang();
  auto view = std::make_unique<TRecordingView>();
  auto controller = std::make_unique<TqorTranslationController>(
      *view, FFolder.Settings("http://127.0.0.1:" + std::to_string(FServer.Port())));
  controller->btnTranslateFromAudioClick();
  ASSERT_FALSE(FServer.WaitForRequest(0).empty());
  controller.reset();  // returns once the worker is out
  const auto statuses = view->Statuses;
  view->RunPosted();
  EXPECT_EQ(view->Statuses, statuses);
  EXPECT_TRUE(view->Errors.empty());
  // Empty because this view never got the earlier log and the translation never finished.
  EXPECT_EQ(view->Log, "");
}

// Against the contract server: the request passes its checks and its example answer comes back.
class ControllerMockServer : public ::testing::Test {
protected:
  // One contract server serves the whole suite, started from the shared OpenAPI description and
  // stopped after the last test.
  static void SetUpTestSuite() {
    sServer = std::make_unique<PrismServer>(QOR_SOURCE_DIR, QOR_SHARED_DIR "/openai/openapi.yaml");
  }
  static void TearDownTestSuite() { sServer.reset(); }
  static inline std::unique_ptr<PrismServer> sServer;
};

TEST_F(ControllerMockServer, TranslatesTheSelectedSample) {
  TProgramFolder folder;
  TRecordingView view;
  view.Log = cEarlierLog;
  TqorTranslationController controller(view, folder.Settings(sServer->BaseURL()));
  controller.FormCreate();
  view.Type(controller, "sk-test");
  view.Sample = "spanish.mp3";
  controller.btnTranslateFromAudioClick();
  ASSERT_TRUE(view.RunUntil([&] { return !controller.Busy(); }));
  // The message after << is only built when the check fails, so Errors[0] is read only when an
  // error exists.
  EXPECT_TRUE(view.Errors.empty()) << view.Errors[0];
  EXPECT_EQ(view.Log, "string");
}

}  // namespace
}  // namespace qor::test
