// Where a recording is saved: targets that cannot take it, links planted at the path, owner-only
// permissions, and overwriting an earlier recording.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "alsa/fed_microphone.h"
#include "openai/qorAudioRecorder.h"

namespace qor {
namespace {

using namespace qor::test;
namespace fs = std::filesystem;

using AudioRecordingFile = FedMicrophoneTest;

// Records 1 s into aTarget; returns the exception message, or "" when it succeeded.
std::string RecordInto(const std::string& aTarget) {
  // Only EqorAudioRecord is turned into its message; any other exception still fails the test.
  try {
    TqorAudioRecorder().Record(aTarget, 1000);
    return "";
  } catch (const EqorAudioRecord& e) {
    return e.what();
  }
}

// lstat reports a link's own mode, not its target's. EXPECT_EQ is used because an ASSERT cannot
// appear in a function that returns a value; on failure the zeroed mode is returned.
mode_t ModeOf(const std::string& aPath) {
  struct stat st {};
  EXPECT_EQ(::lstat(aPath.c_str(), &st), 0) << aPath;
  return st.st_mode;
}

// RiffSize plus eight equal to the file size shows that an earlier, longer file kept no bytes
// beyond the new recording.
void ExpectOneSecondOfSpeech(const std::string& aPath) {
  std::string bytes = ReadAll(aPath);
  auto wave = ParseWave(bytes);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->RiffSize + 8, bytes.size()) << "stale bytes after the recording";
  EXPECT_TRUE(wave->Data == GermanSpeech().substr(0, 1000 * cBytesPerMs));
}

TEST_F(AudioRecordingFile, UnwritableTargetFailsAndLeavesTheDeviceClosed) {
  std::string lonelyFifo = FDir / "fifo";
  std::string readFifo = FDir / "fifo-with-reader";
  ASSERT_EQ(::mkfifo(lonelyFifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(readFifo.c_str(), 0644), 0);
  // Opening without blocking gives the FIFO a reader at once, so an open for writing by the
  // recorder would not fail for lack of one.
  int reader = ::open(readFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The targets are an empty path, a file in a folder that does not exist, the folder itself, a
  // FIFO with no reader and one with a reader. Each must fail with MCI error and leave no
  // descriptor open.
  for (const std::string& target : {std::string(), FDir / "missing/speech.wav", FDir.Path().string(), lonelyFifo, readFifo}) {
    SCOPED_TRACE("target \"" + target + "\"");
    int descriptors = OpenDescriptors();
    EXPECT_EQ(RecordInto(target), "MCI error");
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
  char byte;
  // read returns 0 or -1 when nothing was written into the pipe.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the recording went into a pipe";
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(lonelyFifo)));
  EXPECT_EQ(ModeOf(readFifo), S_IFIFO | 0644) << "a pipe at the path was changed";
  EXPECT_FALSE(fs::exists(FDir / "missing"));
}

// A symbolic link, dangling or not, and a hard link at the target path all make the recording
// fail. The linked file keeps its bytes or, when it was missing, is not created.
TEST_F(AudioRecordingFile, LinkAtTheTargetPathIsNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool hard;
    bool linkedFileExists;
  };
  for (const Case& c : {Case{"symbolic link to a file", false, true}, Case{"dangling symbolic link", false, false},
                        Case{"hard link", true, true}}) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    std::string linked = dir / "someone-elses.txt";
    std::string target = dir / "qorTranslation.wav";
    if (c.linkedFileExists) WriteAll(linked, "precious");
    if (c.hard)
      fs::create_hard_link(linked, target);
    else
      fs::create_symlink(linked, target);

    EXPECT_EQ(RecordInto(target), "MCI error");
    if (c.linkedFileExists)
      EXPECT_EQ(ReadAll(linked), "precious");
    else
      EXPECT_FALSE(fs::exists(linked));
    // A symbolic link stays in place, and a hard link is an ordinary file name, so it is never a
    // symlink.
    EXPECT_EQ(fs::is_symlink(target), !c.hard);
  }
}

TEST_F(AudioRecordingFile, FileOfAnotherUserIsLeftAlone) {
  // Handing a file to another owner with chown requires root, so the test skips otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  std::string target = FDir / "qorTranslation.wav";
  WriteAll(target, "not yours");
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);

  // Even a file writable by all is refused when another user owns it, and its mode stays 0666.
  EXPECT_EQ(RecordInto(target), "MCI error");
  EXPECT_EQ(ReadAll(target), "not yours");
  EXPECT_EQ(ModeOf(target) & 07777, 0666u);
}

TEST_F(AudioRecordingFile, RecordingIsOwnerOnlyAndReplacesAnEarlierFile) {
  struct Case {
    const char* name;
    const char* earlier;  // nullptr: no file yet
    mode_t earlierMode;
  };
  // The longer file of 200000 bytes exceeds one second of recording, which is 32000 data bytes
  // plus the header, so any stale trailing bytes would show.
  const std::string longer(200000, 'x');
  const Case cases[] = {{"new file", nullptr, 0}, {"earlier recording", "RIFF", 0600},
                        {"longer file readable by all", longer.c_str(), 0644}};
  // The recorder must not rely on the caller's umask for owner-only permissions.
  mode_t oldMask = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = FDir / "qorTranslation.wav";
    fs::remove(target);
    if (c.earlier) {
      WriteAll(target, c.earlier);
      ASSERT_EQ(::chmod(target.c_str(), c.earlierMode), 0);
    }
    // Each case must yield a 0600 file with exactly one second of speech, whatever the earlier
    // file's mode or length.
    EXPECT_EQ(RecordInto(target), "");
    EXPECT_EQ(ModeOf(target) & 07777, 0600u);
    ExpectOneSecondOfSpeech(target);
  }
  ::umask(oldMask);
}

// A failed write removes the target altogether, including the earlier recording it was replacing.
TEST_F(AudioRecordingFile, PartlyWrittenFileIsRemoved) {
  std::string target = FDir / "qorTranslation.wav";
  WriteAll(target, "earlier recording");
  // A file size limit makes the write fail part way, as a full disk would.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Ignoring SIGXFSZ makes an over-limit write return an error instead of ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // 1000 bytes is below the 32000 data bytes of one second, so the write fails part way.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept, and the limit and handler are restored before any check, so the rest of
  // the run writes normally.
  std::string message = RecordInto(target);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(message, "MCI error");
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace qor
