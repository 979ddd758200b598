// The folder of the temporary recordings, and the header of the WAV files the recorder writes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "openai/qorAudioRecorder.h"
#include "openai/qorAudioWave.h"

namespace qor {
namespace {

TEST(AudioTempFolder, FollowsTmpdirAndFallsBackToTmp) {
  struct Case {
    std::optional<std::string> tmpdir;
    std::string folder;
  };
  const Case cases[] = {
      {std::nullopt, "/tmp/"},
      {"", "/tmp/"},
      {"/var/tmp", "/var/tmp/"},
      {"/run/user/1000/", "/run/user/1000/"},
      {"/home/anna/temp files", "/home/anna/temp files/"},
  };
  std::optional<std::string> saved;
  if (const char* old = std::getenv("TMPDIR")) saved = old;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
    if (c.tmpdir)
      ::setenv("TMPDIR", c.tmpdir->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    EXPECT_EQ(TempFolder(), c.folder);
    EXPECT_EQ(TempRecordingPath(cTranslationRecording), c.folder + "qorTranslation.wav");
    EXPECT_EQ(TempRecordingPath(cTranscriptionRecording), c.folder + "qorTranscription.wav");
  }
  if (saved)
    ::setenv("TMPDIR", saved->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

TEST(AudioWaveHeader, IsTheCanonicalPcmHeader) {
  // 16 kHz mono 16-bit with 320000 bytes (10 s) of samples, written out field by field.
  const unsigned char expected[44] = {
      'R', 'I', 'F', 'F', 0x24, 0xE2, 0x04, 0x00, 'W', 'A', 'V', 'E',              // RIFF, 36 + data
      'f', 'm', 't', ' ', 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,           // fmt, PCM, mono
      0x80, 0x3E, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x02, 0x00, 0x10, 0x00,       // 16000 Hz, 32000 B/s
      'd', 'a', 't', 'a', 0x00, 0xE2, 0x04, 0x00};                                  // data, 320000
  EXPECT_EQ(WaveHeader(TqorWaveFormat{16000, 1, 16}, 320000),
            std::string(reinterpret_cast<const char*>(expected), sizeof expected));

  std::string stereo = WaveHeader(TqorWaveFormat{44100, 2, 16}, 0);
  EXPECT_EQ(stereo.substr(22, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(stereo.substr(28, 4), std::string("\x10\xB1\x02\x00", 4));  // 176400 B/s
  EXPECT_EQ(stereo.substr(32, 2), std::string("\x04\x00", 2));
}

}  // namespace
}  // namespace qor
