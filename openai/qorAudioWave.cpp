#include "openai/qorAudioWave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qor {
namespace {

void PutLE(std::string& aOut, std::uint32_t aValue, int aBytes) {
  for (int i = 0; i < aBytes; ++i) aOut.push_back(static_cast<char>((aValue >> (8 * i)) & 0xFF));
}

[[noreturn]] void ThrowErrno(int aError, const std::string& aWhat) {
  throw std::system_error(aError, std::generic_category(), aWhat);
}

// Owns a descriptor and, until Keep(), removes the file it wrote when destroyed.
class TWaveFile {
 public:
  explicit TWaveFile(const std::string& aFileName) : FFileName(aFileName) {
    // No O_TRUNC here: nothing is changed before the checks below have passed. O_NONBLOCK keeps
    // the open from hanging on a FIFO planted at the path; it does not affect regular files.
    FFd = ::open(aFileName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    if (FFd < 0) ThrowErrno(errno, "cannot open " + aFileName);
  }
  ~TWaveFile() {
    if (FFd >= 0) ::close(FFd);
    if (FTouched && !FKept) RemoveIfStillOurs();
  }
  TWaveFile(const TWaveFile&) = delete;
  TWaveFile& operator=(const TWaveFile&) = delete;

  void CheckAndTruncate() {
    if (::fstat(FFd, &FStat) != 0) ThrowErrno(errno, "cannot examine " + FFileName);
    if (!S_ISREG(FStat.st_mode)) ThrowErrno(EINVAL, FFileName + " is not a regular file");
    // A hard link would carry the recording into a file elsewhere, perhaps of someone else.
    if (FStat.st_uid != ::geteuid() || FStat.st_nlink != 1)
      ThrowErrno(EPERM, FFileName + " is not a file of this user alone");
    if ((FStat.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::fchmod(FFd, S_IRUSR | S_IWUSR) != 0)
      ThrowErrno(errno, "cannot restrict " + FFileName);
    if (::ftruncate(FFd, 0) != 0) ThrowErrno(errno, "cannot truncate " + FFileName);
    FTouched = true;  // from here on a failure leaves a broken file, which is removed
  }

  void Write(std::span<const char> aBytes) {
    while (!aBytes.empty()) {
      ssize_t n = ::write(FFd, aBytes.data(), aBytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, "cannot write " + FFileName);
      }
      aBytes = aBytes.subspan(static_cast<std::size_t>(n));
    }
  }

  void Close() {
    int fd = FFd;
    FFd = -1;
    // Delayed write errors (a full disk on a network file system) show up only here.
    if (::close(fd) != 0) ThrowErrno(errno, "cannot write " + FFileName);
    FKept = true;
  }

 private:
  void RemoveIfStillOurs() const {
    struct stat now {};
    if (::lstat(FFileName.c_str(), &now) == 0 && now.st_dev == FStat.st_dev && now.st_ino == FStat.st_ino)
      ::unlink(FFileName.c_str());
  }

  std::string FFileName;
  int FFd = -1;
  struct stat FStat {};
  bool FTouched = false;
  bool FKept = false;
};

}  // namespace

std::string WaveHeader(const TqorWaveFormat& aFormat, std::uint32_t aDataBytes) {
  std::string h;
  h.reserve(44);
  h += "RIFF";
  PutLE(h, 36 + aDataBytes, 4);
  h += "WAVEfmt ";
  PutLE(h, 16, 4);  // size of the PCM format chunk
  PutLE(h, 1, 2);   // PCM
  PutLE(h, aFormat.Channels, 2);
  PutLE(h, aFormat.SampleRate, 4);
  PutLE(h, aFormat.ByteRate(), 4);
  PutLE(h, aFormat.BlockAlign(), 2);
  PutLE(h, aFormat.BitsPerSample, 2);
  h += "data";
  PutLE(h, aDataBytes, 4);
  return h;
}

void SaveWaveFile(const std::string& aFileName, const TqorWaveFormat& aFormat, std::span<const char> aData) {
  if (aData.size() > cMaxWaveDataBytes) ThrowErrno(EFBIG, "recording too long for a WAV file");
  TWaveFile file(aFileName);
  file.CheckAndTruncate();
  std::string header = WaveHeader(aFormat, static_cast<std::uint32_t>(aData.size()));
  file.Write(header);
  file.Write(aData);
  file.Close();
}

}  // namespace qor
