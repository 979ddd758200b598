#pragma once
// Test helpers for the microphone: an ALSA configuration whose "default" capture device plays a
// known recording, WAV reading, and the small process-level probes the recorder tests need.

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace qor::test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const fs::path& aPath, const std::string& aBytes) {
  std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
  out << aBytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + aPath.string());
}

// A fresh folder under the temporary folder, removed with everything in it.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "qor-audio-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const fs::path& Path() const { return FPath; }
  std::string operator/(const std::string& aName) const { return (FPath / aName).string(); }

 private:
  fs::path FPath;
};

// Runs a program with its output discarded; returns its exit status (-1 when it did not exit).
inline int RunQuietly(const std::vector<std::string>& aArgs) {
  std::vector<char*> argv;
  for (const auto& a : aArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The PCM part of a RIFF WAV file.
struct TWave {
  std::uint16_t FormatTag = 0;
  std::uint16_t Channels = 0;
  std::uint32_t SampleRate = 0;
  std::uint32_t ByteRate = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
  std::uint32_t RiffSize = 0;
  std::string Data;
};

inline std::uint32_t LE(const std::string& aBytes, std::size_t aAt, int aSize) {
  std::uint32_t v = 0;
  for (int i = aSize - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(aBytes[aAt + i]);
  return v;
}

// Walks the chunks; nullopt unless the file is a RIFF WAVE with a format chunk before a data
// chunk that lies wholly inside the file.
inline std::optional<TWave> ParseWave(const std::string& aBytes) {
  if (aBytes.size() < 12 || aBytes.compare(0, 4, "RIFF") != 0 || aBytes.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  TWave w;
  w.RiffSize = LE(aBytes, 4, 4);
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= aBytes.size();) {
    std::string id = aBytes.substr(at, 4);
    std::uint64_t size = LE(aBytes, at + 4, 4);
    if (at + 8 + size > aBytes.size()) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      w.FormatTag = static_cast<std::uint16_t>(LE(aBytes, at + 8, 2));
      w.Channels = static_cast<std::uint16_t>(LE(aBytes, at + 10, 2));
      w.SampleRate = LE(aBytes, at + 12, 4);
      w.ByteRate = LE(aBytes, at + 16, 4);
      w.BlockAlign = static_cast<std::uint16_t>(LE(aBytes, at + 20, 2));
      w.BitsPerSample = static_cast<std::uint16_t>(LE(aBytes, at + 22, 2));
      haveFormat = true;
    } else if (id == "data" && haveFormat) {
      w.Data = aBytes.substr(at + 8, size);
      return w;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

inline std::optional<TWave> ReadWave(const fs::path& aPath) { return ParseWave(ReadAll(aPath)); }

constexpr std::size_t cBytesPerMs = 32;  // 16 kHz, mono, 16-bit

// samples/german.mp3 decoded by lame to raw 16 kHz mono S16_LE, repeated until it lasts at least
// 12 s, so every recording of the tests takes real speech and never the plugin's silent padding.
// Empty when lame is missing or the decoded audio is not in that format.
inline const std::string& GermanSpeech() {
  static const std::string speech = [] {
    TTempDir dir;
    std::string wav = dir / "german.wav";
    if (RunQuietly({"lame", "--quiet", "--decode", QOR_SOURCE_DIR "/samples/german.mp3", wav}) != 0)
      return std::string();
    auto w = ReadWave(wav);
    if (!w || w->SampleRate != 16000 || w->Channels != 1 || w->BitsPerSample != 16 || w->Data.empty())
      return std::string();
    std::string speech;
    while (speech.size() < 12000 * cBytesPerMs) speech += w->Data;
    return speech;
  }();
  return speech;
}

inline std::string Replace(std::string aText, const std::string& aFrom, const std::string& aTo) {
  for (std::size_t at = aText.find(aFrom); at != std::string::npos; at = aText.find(aFrom, at + aTo.size()))
    aText.replace(at, aFrom.size(), aTo);
  return aText;
}

// Makes the process's ALSA read aConfig (the whole configuration: nothing of the machine's own)
// from the next device it opens, and restores the previous setting when it goes.
class TAlsaConfig {
 public:
  TAlsaConfig(const TTempDir& aDir, const std::string& aConfig) {
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) FOld = old;
    std::string path = aDir / "asound.conf";
    WriteAll(path, aConfig);
    ::setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    snd_config_update_free_global();
  }
  ~TAlsaConfig() {
    if (FOld)
      ::setenv("ALSA_CONFIG_PATH", FOld->c_str(), 1);
    else
      ::unsetenv("ALSA_CONFIG_PATH");
    snd_config_update_free_global();
  }
  TAlsaConfig(const TAlsaConfig&) = delete;
  TAlsaConfig& operator=(const TAlsaConfig&) = delete;

 private:
  std::optional<std::string> FOld;
};

// The configuration of alsa/fed-microphone.conf, playing aRawFile as the microphone.
inline std::string FedMicrophoneConfig(const std::string& aRawFile) {
  return Replace(ReadAll(QOR_SOURCE_DIR "/tests/openai/alsa/fed-microphone.conf"), "@INFILE@", aRawFile);
}

// Number of open descriptors of this process: a device left open keeps its files open.
inline int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

// Collects what is written to standard error while it lives.
class TStderrCapture {
 public:
  explicit TStderrCapture(const TTempDir& aDir) : FPath(aDir / "stderr.txt") {
    std::fflush(stderr);
    FSaved = ::dup(2);
    int fd = ::open(FPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~TStderrCapture() { Stop(); }
  TStderrCapture(const TStderrCapture&) = delete;
  TStderrCapture& operator=(const TStderrCapture&) = delete;
  std::string Stop() {
    if (FSaved >= 0) {
      std::fflush(stderr);
      ::dup2(FSaved, 2);
      ::close(FSaved);
      FSaved = -1;
    }
    return ReadAll(FPath);
  }

 private:
  std::string FPath;
  int FSaved = -1;
};

}  // namespace qor::test

#include <gtest/gtest.h>

namespace qor::test {

// Each test gets a folder of its own and a "default" capture device that plays GermanSpeech().
class FedMicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(GermanSpeech().empty()) << "lame could not decode samples/german.mp3 to 16 kHz mono";
    WriteAll(FSpeechFile, GermanSpeech());
    FConfig.emplace(FDir, FedMicrophoneConfig(FSpeechFile));
  }

  TTempDir FDir;
  std::string FSpeechFile = FDir / "speech.raw";
  std::optional<TAlsaConfig> FConfig;
};

}  // namespace qor::test
