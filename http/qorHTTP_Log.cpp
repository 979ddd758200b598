/*
 * Writes one connection's protocol log to a file, one CR LF-ended record per call. Activate opens
 * the file once and fetches a mutex that is shared by every client whose open file has the same
 * device and inode. WriteRecord holds that mutex while it writes, so records from several clients
 * do not interleave. Sent heads pass through MaskCredentials. Every sent or received block gets a
 * LocalTimestamp and has its high bytes replaced by LogText. Logging calls made before Activate
 * write nothing.
 */
#include "http/qorHTTP_Log.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include "http/qorHTTP_Exceptions.h"

namespace qor {

namespace {

// One lock per log file, whatever name it was opened by.
std::shared_ptr<std::mutex> LockFor(dev_t aDevice, ino_t aInode) {
  static std::mutex registryLock;
  // The registry holds weak pointers, so a mutex dies once the last client holding it is gone. A
  // later Activate on the same file then makes a new one.
  static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<std::mutex>> registry;
  std::lock_guard guard(registryLock);
  auto& slot = registry[{aDevice, aInode}];
  // lock() comes back empty both for a new entry and for one whose clients have all gone; in
  // either case a new mutex is stored in the slot.
  auto lock = slot.lock();
  if (!lock) {
    lock = std::make_shared<std::mutex>();
    slot = lock;
  }
  return lock;
}

// aName must be lower case, and a colon must follow it directly. For "Authorization: x" at 0 with
// "authorization" (13 chars), the size must be at least 14 and text[13] must be ':'.
// "Authorization :" does not match.
bool StartsWithName(const std::string& aText, std::size_t aPos, const char* aName) {
  const std::size_t len = std::strlen(aName);
  if (aText.size() < aPos + len + 1 || aText[aPos + len] != ':') return false;
  for (std::size_t i = 0; i < len; ++i)
    if (std::tolower(static_cast<unsigned char>(aText[aPos + i])) != aName[i]) return false;
  return true;
}

// Bytes above 127 are written as "?", as the one-byte-per-character log file has no room for
// the replacement character.
std::string LogText(const char* aData, std::size_t aSize) {
  std::string out(aData, aSize);
  for (auto& c : out)
    if (static_cast<unsigned char>(c) > 127) c = '?';
  return out;
}

}  // namespace

// Walks the head one line at a time. On an Authorization or Proxy-Authorization line it skips the
// blanks after the colon and keeps the first word when a space follows it. The rest of the line
// becomes eight asterisks. "Authorization: Basic dXNlcg==" becomes "Authorization: Basic
// ********", while a value with no space is masked whole.
std::string MaskCredentials(const std::string& aHead) {
  std::string out = aHead;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t end = out.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = out.size();
    for (const char* name : {"authorization", "proxy-authorization"}) {
      if (!StartsWithName(out, pos, name)) continue;
      std::size_t v = pos + std::strlen(name) + 1;
      while (v < end && (out[v] == ' ' || out[v] == '\t')) ++v;
      const std::size_t space = out.find(' ', v);
      if (space != std::string::npos && space < end) v = space + 1;  // keep the scheme word
      if (v < end) {
        out.replace(v, end - v, "********");
        // replace changed the string's length, so end is moved to the new line end before the
        // search for the next LF.
        end = v + 8;
      }
    }
    pos = out.find('\n', end);
    if (pos == std::string::npos) break;
    ++pos;
  }
  return out;
}

std::string LocalTimestamp() {
  // The locale is built once, from the environment, with "C" as the fallback when the environment
  // names a locale that cannot be loaded.
  static locale_t userLocale = [] {
    locale_t l = newlocale(LC_ALL_MASK, "", nullptr);
    return l ? l : newlocale(LC_ALL_MASK, "C", nullptr);
  }();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[128];
  // strftime_l returns 0 when the text does not fit in 128 bytes, and the result is then an empty
  // string.
  const std::size_t n = strftime_l(buf, sizeof buf, "%x %X", &tm, userLocale);
  return std::string(buf, n);
}

TqorIdLogFileClient::TqorIdLogFileClient(std::string aFileName) : FFileName(std::move(aFileName)) {}

TqorIdLogFileClient::~TqorIdLogFileClient() {
  if (FFile >= 0) ::close(FFile);
}

void TqorIdLogFileClient::Activate() {
  if (FFile >= 0) return;
  // With O_APPEND each write lands at the current end of file, even with other writers. The 0600
  // mode applies only when the file is created.
  const int fd = ::open(FFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    const int error = errno;
    throw EqorException("Cannot open file \"" + FFileName + "\". " + std::strerror(error) + ".");
  }
  struct stat st{};
  ::fstat(fd, &st);
  FLock = LockFor(st.st_dev, st.st_ino);
  FFile = fd;
}

// write may take fewer bytes than asked, so the loop continues from where it stopped; EINTR
// retries the same piece.
void TqorIdLogFileClient::WriteRecord(const std::string& aRecord) {
  if (FFile < 0) return;
  std::lock_guard guard(*FLock);
  const char* p = aRecord.data();
  std::size_t left = aRecord.size();
  while (left > 0) {
    const ssize_t n = ::write(FFile, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a log that cannot be written must not fail the request
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void TqorIdLogFileClient::LogStatus(const std::string& aText) { WriteRecord("Stat " + aText + "\r\n"); }

void TqorIdLogFileClient::LogSent(const char* aData, std::size_t aSize, bool aIsHead) {
  std::string data = LogText(aData, aSize);
  if (aIsHead) data = MaskCredentials(data);
  WriteRecord("Sent " + LocalTimestamp() + ": " + data + "\r\n");
}

void TqorIdLogFileClient::LogReceived(const char* aData, std::size_t aSize) {
  WriteRecord("Recv " + LocalTimestamp() + ": " + LogText(aData, aSize) + "\r\n");
}

}  // namespace qor
