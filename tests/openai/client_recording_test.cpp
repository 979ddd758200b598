// The recording operations: record from the fed microphone, check the file, send it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "alsa/fed_microphone.h"
#include "client_support.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Builds on the fed microphone fixture. SetUp points TMPDIR at its FDir so recordings land in the
// test's folder, and TearDown restores or unsets the previous value.
class ClientRecording : public FedMicrophoneTest {
protected:
  void SetUp() override {
    FedMicrophoneTest::SetUp();
    if (const char* old = std::getenv("TMPDIR")) FOldTmp = old;
    ::setenv("TMPDIR", FDir.Path().c_str(), 1);
    // Every test starts with one successful transcription answer queued at the server.
    FServer.Play(Answer(200, "OK", R"({"text":"Hello, my name is Wolfgang."})"));
  }
  void TearDown() override {
    if (FOldTmp)
      ::setenv("TMPDIR", FOldTmp->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  std::optional<std::string> FOldTmp;
  qortest::RawServer FServer;
  TestClient FClient{"http://127.0.0.1:" + std::to_string(FServer.Port())};
};

TEST_F(ClientRecording, TranslationRecordsIntoTheTemporaryFolderAndSendsIt) {
  TqorOpenAIClass_Request_Translation request;
  request.SetModel("whisper-1");
  // The second argument is the recording length in milliseconds. With no file name set, the
  // recording goes to qorTranslation.wav in the temporary folder, and the request is left pointing
  // at it.
  auto response = FClient.CreateTranslation(request, 1000);
  const std::string path = FDir / "qorTranslation.wav";
  EXPECT_EQ(request.Filename(), path);
  EXPECT_EQ(response->Text(), "Hello, my name is Wolfgang.");
  const auto wave = ReadWave(path);
  ASSERT_TRUE(wave);
  // The fed microphone plays the German speech sample. A 1000 ms recording is therefore exactly
  // its first 1000 * cBytesPerMs bytes.
  EXPECT_EQ(wave->Data, GermanSpeech().substr(0, 1000 * cBytesPerMs));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The recording is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string body = Body(FServer.WaitForRequest(0));
  EXPECT_NE(body.find("filename=\"qorTranslation.wav\""), std::string::npos);
  // The multipart body carries the file exactly as it lies on disk, WAV header included.
  EXPECT_NE(body.find(FileBytes(path)), std::string::npos);
}

TEST_F(ClientRecording, AGivenFileNameIsRecordedIntoAndOverwritten) {
  const std::string path = FDir / "mine.wav";
  // The 100000-byte file of 'x' is replaced, not appended to. After a 500 ms recording only that
  // much sample data remains.
  WriteAll(path, std::string(100000, 'x'));
  TqorOpenAIClass_Request_Transcription request;
  request.SetModel("whisper-1");
  request.SetFilename(path);
  FClient.CreateTranscription(request, 500);
  EXPECT_EQ(request.Filename(), path);
  const auto wave = ReadWave(path);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->Data.size(), 500 * cBytesPerMs);
  EXPECT_EQ(RequestLine(FServer.WaitForRequest(0)), "POST /audio/transcriptions HTTP/1.0");
}

TEST_F(ClientRecording, RawRecordingUsesTheFixedName) {
  EXPECT_EQ(FClient._CreateTranscription("whisper-1", 300), R"({"text":"Hello, my name is Wolfgang."})");
  EXPECT_TRUE(fs::exists(FDir / "qorTranscription.wav"));
}

TEST_F(ClientRecording, ARecorderFailureSendsNothingAndKeepsTheRequest) {
  // An ALSA configuration without a default device makes the recorder fail. Its error propagates
  // as "MCI error", the request keeps no file name, and nothing is sent.
  TAlsaConfig noDevice(FDir, "# no default device\n");
  TqorOpenAIClass_Request_Translation request;
  request.SetModel("whisper-1");
  try {
    FClient.CreateTranslation(request, 1000);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "MCI error");
  }
  EXPECT_EQ(request.Filename(), "");
  EXPECT_TRUE(FServer.Requests().empty());
}

// Overriding DoRecordAudio with a no-op leaves no file behind. This exercises the existence check
// that runs after recording.
class SilentRecorderClient : public TestClient {
public:
  using TestClient::TestClient;
  void DoRecordAudio(const std::string&, std::uint32_t) override {}
};

TEST_F(ClientRecording, NoFileAfterRecordingIsReported) {
  SilentRecorderClient client("http://127.0.0.1:" + std::to_string(FServer.Port()));
  TqorOpenAIClass_Request_Translation request;
  try {
    client.CreateTranslation(request, 1000);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "The audio file has not been created.");
  }
  EXPECT_EQ(request.Filename(), "");
  // The raw call reports the same missing file as std::runtime_error.
  EXPECT_THROW(client._CreateTranslation("whisper-1", 1000), std::runtime_error);
  EXPECT_TRUE(FServer.Requests().empty());
}

TEST_F(ClientRecording, ProgressIsReportedAndCancelStopsTheRecording) {
  std::vector<std::uint32_t> remaining;
  FClient.SetOnRecordProgress([&](std::uint32_t, std::uint32_t left) {
    remaining.push_back(left);
    // The callback's second argument is the time left. Cancelling on the third call makes the
    // recording throw EqorAudioRecordCancelled before anything is sent.
    if (remaining.size() == 3) FClient.Cancel();
  });
  TqorOpenAIClass_Request_Translation request;
  EXPECT_THROW(FClient.CreateTranslation(request, 5000), EqorAudioRecordCancelled);
  EXPECT_EQ(remaining.size(), 3u);
  EXPECT_TRUE(FServer.Requests().empty());
  // The next recording is not cancelled by the last one's stop.
  FClient.SetOnRecordProgress(nullptr);
  EXPECT_NO_THROW(FClient.CreateTranslation(request, 200));
}

}  // namespace
}  // namespace qor::test
