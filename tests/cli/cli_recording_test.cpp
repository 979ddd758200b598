// transcribe and translate with --record, over an ALSA configuration whose "default" capture
// device plays the German sample, against the mock server.

#include <gtest/gtest.h>

#include "alsa/fed_microphone.h"
#include "cli_support.h"
#include "json/qorJSON.h"

namespace qor::test {
namespace {

// SetUp writes the decoded sample and a configuration that points the fed microphone at it. The
// tests then run the command line with Env().
class Recording : public ::testing::Test {
protected:
  void SetUp() override {
    // If decoding failed, the test stops here, before every case could fail for a reason that has
    // nothing to do with recording.
    ASSERT_FALSE(GermanSpeech().empty()) << "lame could not decode samples/german.mp3 to 16 kHz mono";
    WriteAll(FSpeech, GermanSpeech());
    WriteAll(FConfig, FedMicrophoneConfig(FSpeech));
  }

  // TMPDIR points at FDir, so the test can read the WAV file that each recording leaves there.
  TEnv Env() const {
    TEnv env = PrismUser();
    env["ALSA_CONFIG_PATH"] = FConfig;
    env["TMPDIR"] = FDir.Path().string();
    return env;
  }

  TTempDir FDir;
  const std::string FSpeech = FDir / "speech.raw";
  const std::string FConfig = FDir / "asound.conf";
};

TEST_F(Recording, RecordsIntoTheTemporaryFolderAndSendsTheRecording) {
  const struct {
    std::vector<std::string> Args;
    std::string Recording;
    // Milliseconds is the length given to --record. The WAV data must hold exactly that much
    // audio: "0.5" gives 500 * cBytesPerMs bytes.
    std::size_t Milliseconds;
  } cases[] = {
      {{"translate", "--record", "1"}, "qorTranslation.wav", 1000},
      {{"transcribe", "--record", "0.5", "--language", "de"}, "qorTranscription.wav", 500},
      {{"translate", "--record", "0.3", "--raw"}, "qorTranslation.wav", 300},
      {{"transcribe", "--record", "0.2", "--raw"}, "qorTranscription.wav", 200},
  };
  for (const auto& c : cases) {
    // The trace label reads, for example, "transcribe de" or "translate --raw".
    SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
    const TResult result = RunCLI(c.Args, Env());
    EXPECT_EQ(result.Status, 0) << Describe(result);
    if (c.Args.back() == "--raw")
      EXPECT_TRUE(IsValidJSON(result.Out)) << result.Out;
    else
      EXPECT_EQ(result.Out, "string\n");
    EXPECT_EQ(result.Err, "");  // no countdown when standard error is no terminal
    const auto wave = ReadWave(FDir / c.Recording);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->Data.size(), c.Milliseconds * cBytesPerMs);
  }
}

// With standard error on a pseudo-terminal, each countdown line starts with "\r" so it overwrites
// the one before, and "2 s left" must come before "1 s left".
TEST_F(Recording, CountdownOnATerminal) {
  TLaunch launch{{"translate", "--record", "2"}, Env()};
  launch.TerminalStderr = true;
  const TResult result = RunCLI(launch);
  EXPECT_EQ(result.Status, 0) << Describe(result);
  EXPECT_EQ(result.Out, "string\n");
  const auto two = result.Err.find("\rRecording\u2026 2 s left");
  const auto one = result.Err.find("\rRecording\u2026 1 s left");
  ASSERT_NE(two, std::string::npos) << result.Err;
  ASSERT_NE(one, std::string::npos) << result.Err;
  EXPECT_LT(two, one);
  // The line is wiped once the recording is done, so the answer starts on a clean line.
  EXPECT_NE(result.Err.find("\r\x1b[K", one), std::string::npos) << result.Err;
}

TEST_F(Recording, MissingMicrophoneFailsWithTheRecordersMessage) {
  // The default device is replaced by a hardware card that the test expects not to exist, so
  // opening capture fails.
  WriteAll(FConfig, "pcm.default { type hw card 97 }\n");
  const TResult result = RunCLI({"translate", "--record", "1"}, Env());
  EXPECT_EQ(result.Status, 1) << Describe(result);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "qor-openai: MCI error\n");
}

}  // namespace
}  // namespace qor::test
