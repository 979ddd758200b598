// Recording from a capture device that plays a known recording: what ends up in the WAV file,
// progress, cancellation, and devices that cannot be used.

#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "alsa/fed_microphone.h"
#include "openai/qorAudioRecorder.h"

namespace qor {
namespace {

using namespace qor::test;

// The message the test expects only from the device that delivers no 16-bit audio; every other
// unusable device gives plain MCI error.
constexpr const char* cNoMicrophone = "MCI error. No microphone connected to the computer?";

using AudioRecorder = FedMicrophoneTest;

TEST_F(AudioRecorder, RecordsExactlyTheDeliveredSamplesForTheRequestedTime) {
  // The data length is ms times 32 bytes, so 250 ms gives 8000 bytes and 10000 ms gives 320000,
  // all within the 12 s of speech. Zero still yields a valid file with an empty data chunk.
  // Matching the start of GermanSpeech shows that no sample is lost or added at the beginning.
  for (std::uint32_t ms : {0u, 1u, 250u, 3000u, 10000u}) {
    SCOPED_TRACE(ms);
    std::string target = FDir / "speech.wav";
    TqorAudioRecorder().Record(target, ms);

    auto wave = ReadWave(target);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->FormatTag, 1);
    EXPECT_EQ(wave->Channels, 1);
    EXPECT_EQ(wave->SampleRate, 16000u);
    EXPECT_EQ(wave->BitsPerSample, 16);
    EXPECT_EQ(wave->BlockAlign, 2);
    EXPECT_EQ(wave->ByteRate, 32000u);
    EXPECT_EQ(wave->Data.size(), ms * cBytesPerMs);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both large buffers.
    EXPECT_TRUE(wave->Data == GermanSpeech().substr(0, ms * cBytesPerMs)) << "samples differ from the input";
  }
}

// RiffSize plus the eight bytes of the RIFF header must equal the file size. The length follows
// from data bytes over ByteRate: 320000 / 32000 gives 10.0 s.
TEST_F(AudioRecorder, TenSecondRecordingIsATenSecondWaveFile) {
  std::string target = FDir / "ten.wav";
  TqorAudioRecorder().Record(target, 10000);

  std::string bytes = ReadAll(target);
  auto wave = ParseWave(bytes);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->RiffSize + 8, bytes.size());
  ASSERT_GT(wave->ByteRate, 0u);
  double seconds = static_cast<double>(wave->Data.size()) / wave->ByteRate;
  EXPECT_NEAR(seconds, 10.0, 0.1);
}

// Reports start at (0, 1234) and end at (1234, 0), and each pair sums to 1234. Recorded time rises
// by at most 100 ms per report, so 1234 ms needs at least 13 steps. Checking the count first keeps
// front() and back() off an empty vector.
TEST_F(AudioRecorder, ReportsProgressAboutEveryHundredMilliseconds) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;
  TqorAudioRecorder recorder;
  recorder.SetOnProgress([&](std::uint32_t recorded, std::uint32_t remaining) { reports.emplace_back(recorded, remaining); });
  recorder.Record(FDir / "progress.wav", 1234);

  ASSERT_GE(reports.size(), 13u);
  EXPECT_EQ(reports.front(), std::make_pair(0u, 1234u));
  EXPECT_EQ(reports.back(), std::make_pair(1234u, 0u));
  for (std::size_t i = 1; i < reports.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reports[i].first + reports[i].second, 1234u);
    EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_LE(reports[i].first - reports[i - 1].first, 100u);
  }
}

// The stop is requested from the progress callback, so the last report must be the one that asked
// for it: no report may follow the stop. Stopping at 5000 ms, on the final report, still counts as
// cancelled. With the stop requested before the start, no report is made. In every case an
// existing target keeps its bytes, no new file appears, and the descriptor count returns to its
// starting value.
TEST_F(AudioRecorder, CancelledRecordingWritesNothingAndClosesTheDevice) {
  struct Case {
    const char* name;
    bool targetExists;
    std::optional<std::uint32_t> stopAtMs;  // nullopt: stop requested before the recording starts
  };
  const Case cases[] = {{"before start", false, std::nullopt},
                        {"during recording", false, 1000},
                        {"during recording, earlier file kept", true, 1000},
                        {"with the last report", false, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = FDir / "cancelled.wav";
    // Removing the target keeps the file of a previous case from passing the exists check.
    std::filesystem::remove(target);
    if (c.targetExists) WriteAll(target, "earlier recording");
    std::stop_source stop;
    if (!c.stopAtMs) stop.request_stop();
    std::optional<std::uint32_t> lastReport;
    TqorAudioRecorder recorder;
    recorder.SetStopToken(stop.get_token());
    recorder.SetOnProgress([&](std::uint32_t recorded, std::uint32_t) {
      lastReport = recorded;
      if (c.stopAtMs && recorded >= *c.stopAtMs) stop.request_stop();
    });
    int descriptors = OpenDescriptors();

    try {
      recorder.Record(target, 5000);
      ADD_FAILURE() << "no exception";
    } catch (const EqorAudioRecordCancelled& e) {
      EXPECT_STREQ(e.what(), "Recording cancelled");
    }
    EXPECT_EQ(lastReport, c.stopAtMs) << "recording went on after the stop";
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (c.targetExists)
      EXPECT_EQ(ReadAll(target), "earlier recording");
    else
      EXPECT_FALSE(std::filesystem::exists(target));
  }
}

TEST_F(AudioRecorder, RecordingTooLongForAWaveFileFailsBeforeItStarts) {
  // 4294967295 ms at 32000 bytes a second is far beyond the 4 GiB a WAV file can describe.
  bool started = false;
  TqorAudioRecorder recorder;
  recorder.SetOnProgress([&](std::uint32_t, std::uint32_t) { started = true; });
  int descriptors = OpenDescriptors();
  try {
    // Failing before the start means no progress report, no file and no descriptor left open.
    recorder.Record(FDir / "endless.wav", 0xFFFFFFFFu);
    ADD_FAILURE() << "no exception";
  } catch (const EqorAudioRecord& e) {
    EXPECT_STREQ(e.what(), "MCI error");
  }
  EXPECT_FALSE(started);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_FALSE(std::filesystem::exists(FDir / "endless.wav"));
}

// Devices that cannot be used fail at the step that uses them, quietly: ALSA's own complaints
// would otherwise reach the user's terminal.
TEST(AudioRecorderDevice, UnusableDefaultDeviceFailsQuietlyWithoutFileOrOpenDevice) {
  struct Case {
    const char* name;
    const char* config;
    const char* message;
  };
  // Each configuration leaves the default capture device unusable in a different way; only the
  // mulaw one, whose device delivers no 16-bit audio, gives the no-microphone message.
  const Case cases[] = {
      {"no default device", "pcm.other { type null }\n", "MCI error"},
      {"empty configuration", "", "MCI error"},
      {"default of an unknown kind", "pcm.default { type no_such_plugin }\n", "MCI error"},
      {"sound card that is not there", "pcm.default { type hw card 37 }\n", "MCI error"},
      {"input file that is not there",
       "pcm.default { type file slave.pcm { type null } file \"/dev/null\" infile \"/no/such/file.raw\" }\n",
       "MCI error"},
      {"device that delivers no 16-bit audio",
       "pcm.default { type mulaw slave { pcm { type null } format S16_LE } }\n", cNoMicrophone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    TAlsaConfig config(dir, c.config);
    std::string target = dir / "never.wav";
    int descriptors = OpenDescriptors();
    TStderrCapture stderrCapture(dir);

    try {
      TqorAudioRecorder().Record(target, 1000);
      ADD_FAILURE() << "no exception";
    } catch (const EqorAudioRecordCancelled&) {
      ADD_FAILURE() << "reported as cancelled";
    } catch (const EqorAudioRecord& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Stop restores standard error and closes its saved duplicate before the count is compared, so
    // the capture adds no descriptor of its own.
    EXPECT_EQ(stderrCapture.Stop(), "");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

}  // namespace
}  // namespace qor
