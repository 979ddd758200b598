// The sample recordings beside the program: each must be speech the service can take.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "alsa/fed_microphone.h"

namespace qor {
namespace {

using namespace qor::test;

TEST(AudioSamples, AreAboutFiveSecondsOfSixteenKilohertzMonoSpeech) {
  TTempDir dir;
  for (const char* name : {"german", "spanish", "italian", "french"}) {
    SCOPED_TRACE(name);
    std::string mp3 = std::string(QOR_SOURCE_DIR "/samples/") + name + ".mp3";
    auto size = std::filesystem::file_size(mp3);
    EXPECT_GT(size, 10000u);
    EXPECT_LT(size, 40000u);

    std::string wav = dir / (std::string(name) + ".wav");
    // The MP3 is decoded into the temporary folder with the lame tool. A nonzero exit ends the
    // whole test, not only this sample.
    ASSERT_EQ(RunQuietly({"lame", "--quiet", "--decode", mp3, wav}), 0);
    auto wave = ReadWave(wav);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->SampleRate, 16000u);
    EXPECT_EQ(wave->Channels, 1);
    EXPECT_EQ(wave->BitsPerSample, 16);
    // Data holds 16-bit mono samples, two bytes each at 16000 a second, so 160000 bytes read as
    // 5.0 seconds.
    double seconds = static_cast<double>(wave->Data.size()) / (2 * 16000);
    EXPECT_GT(seconds, 3.5);
    EXPECT_LT(seconds, 7.0);

    double sum = 0;
    // Each little-endian byte pair is read as a signed 16-bit sample. The condition i + 1 < size
    // skips a trailing odd byte, and the divisor below counts whole samples.
    for (std::size_t i = 0; i + 1 < wave->Data.size(); i += 2)
      sum += std::pow(static_cast<std::int16_t>(LE(wave->Data, i, 2)), 2);
    double rms = std::sqrt(sum / (wave->Data.size() / 2));
    EXPECT_GT(rms, 500) << "nearly silent";
  }
}

}  // namespace
}  // namespace qor
