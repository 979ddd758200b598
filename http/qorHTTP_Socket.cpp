/*
 * Implements the TCP transport on nonblocking sockets. Open resolves and connects, optionally
 * through a transparent proxy, then runs StartTLS. RawRead and RawWrite retry on EAGAIN after
 * waiting in WaitFor. WaitFor polls the socket together with the cancel signal's eventfd, and
 * turns an expired deadline into EqorTimeoutError and a fired signal into EqorCancelledError.
 * FConnectDeadline is set for the whole of Open, so every wait made during Open uses the connect
 * deadline; it is cleared on every exit from Open.
 */
#include "http/qorHTTP_Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "http/qorHTTP_Exceptions.h"

namespace qor {

namespace {

// A monotonic clock, so deadlines do not move when the wall clock is changed.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The strerror text, with a closing full stop added when it lacks one.
std::string SystemText(int aError) {
  std::string text = std::strerror(aError);
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

// Frees the getaddrinfo list on scope exit, including when ConnectSocket throws.
struct TAddrInfo {
  addrinfo* List = nullptr;
  ~TAddrInfo() { if (List) freeaddrinfo(List); }
};

int Resolve(const std::string& aHost, std::uint16_t aPort, int aFamily, TAddrInfo& aOut) {
  addrinfo hints{};
  hints.ai_family = aFamily;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The port string is always digits, so AI_NUMERICSERV skips any service-name lookup.
  hints.ai_flags = AI_NUMERICSERV;
  const std::string port = std::to_string(aPort);
  return getaddrinfo(aHost.c_str(), port.c_str(), &hints, &aOut.List);
}

}  // namespace

// The message has the form "Socket Error # <code>", then CRLF, then the text.
EqorSocketError::EqorSocketError(int aErrorCode, const std::string& aText)
    : EqorException("Socket Error # " + std::to_string(aErrorCode) + "\r\n" + aText), FLastError(aErrorCode) {}

// Nonblocking, so Reset's read returns at once when the counter is zero. If eventfd fails,
// FEventFd stays negative and WaitFor does not poll it.
TqorIdCancelSignal::TqorIdCancelSignal() : FEventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TqorIdCancelSignal::~TqorIdCancelSignal() {
  if (FEventFd >= 0) ::close(FEventFd);
}

// Sets the flag, then adds 1 to the eventfd counter. The descriptor becomes readable, which wakes
// a poll in WaitFor.
void TqorIdCancelSignal::Fire() noexcept {
  FFired = true;
  std::uint64_t one = 1;
  if (FEventFd >= 0) (void)!::write(FEventFd, &one, sizeof one);
}

// Reading an eventfd returns its counter and sets it to zero, so one read undoes any number of
// Fire calls.
void TqorIdCancelSignal::Reset() noexcept {
  FFired = false;
  std::uint64_t value;
  if (FEventFd >= 0) (void)!::read(FEventFd, &value, sizeof value);
}

TqorIdIOHandlerSocket::TqorIdIOHandlerSocket() = default;

TqorIdIOHandlerSocket::~TqorIdIOHandlerSocket() { Close(); }

void TqorIdIOHandlerSocket::Close() noexcept {
  if (FSocket >= 0) {
    ::close(FSocket);
    // Set to -1 so that Close can be called repeatedly and Connected() reports false.
    FSocket = -1;
  }
}

void TqorIdIOHandlerSocket::Open(const std::string& aHost, std::uint16_t aPort) {
  // Drops any earlier connection before starting a new one.
  Close();
  // Example: ConnectTimeout 5000 at monotonic time 1000 gives a deadline of 6000. A value of 0 or
  // less means no connect deadline.
  FConnectDeadline = FSettings.ConnectTimeout > 0 ? NowMs() + FSettings.ConnectTimeout : 0;
  // Clears FConnectDeadline on every exit, normal or thrown, so later reads and writes use
  // ReadTimeout.
  struct TClearDeadline {
    long long& D;
    ~TClearDeadline() { D = 0; }
  } clear{FConnectDeadline};
  try {
    if (FProxy) {
      ConnectSocket(FProxy->ProxyHost(), FProxy->ProxyPort());
      FProxy->Negotiate(*this, aHost, aPort);
    } else {
      ConnectSocket(aHost, aPort);
    }
    StartTLS(aHost);
  } catch (...) {
    Close();
    throw;
  }
}

void TqorIdIOHandlerSocket::ConnectSocket(const std::string& aHost, std::uint16_t aPort) {
  // Checked before name resolution, because the getaddrinfo call itself is not interrupted by the
  // signal.
  if (FSettings.Cancel && FSettings.Cancel->Fired()) throw EqorCancelledError("Request cancelled.");
  // IPv4 first; IPv6 only for a host that has no IPv4 address.
  TAddrInfo addrs;
  int rc = Resolve(aHost, aPort, AF_INET, addrs);
  // EAI_SYSTEM and EAI_MEMORY are local failures, so no IPv6 lookup is tried. If the IPv6 lookup
  // also fails, the IPv4 error is the one reported.
  if (rc != 0 && rc != EAI_SYSTEM && rc != EAI_MEMORY) {
    TAddrInfo v6;
    if (Resolve(aHost, aPort, AF_INET6, v6) == 0) {
      // Moves the IPv6 list into addrs; v6's destructor then frees whatever addrs held before.
      std::swap(addrs.List, v6.List);
      rc = 0;
    }
  }
  if (rc != 0) {
    if (rc == EAI_SYSTEM) throw EqorSocketError(errno, SystemText(errno));
    const bool notFound = rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY || rc == EAI_FAIL;
    // getaddrinfo error codes can be negative, so the reported number is their absolute value.
    throw EqorSocketError(rc < 0 ? -rc : rc, notFound ? "Host not found." : std::string(gai_strerror(rc)) + ".");
  }

  // Overwritten by each failed attempt, so the error thrown belongs to the last address tried.
  int lastError = ECONNREFUSED;
  for (addrinfo* ai = addrs.List; ai; ai = ai->ai_next) {
    // Each attempt keeps its socket in FSocket, where WaitFor polls it. Close below resets FSocket
    // before the next address is tried.
    FSocket = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (FSocket < 0) {
      lastError = errno;
      continue;
    }
    int one = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A nonblocking connect can still succeed immediately.
    if (::connect(FSocket, ai->ai_addr, ai->ai_addrlen) == 0) return;
    if (errno == EINPROGRESS) {
      WaitFor(TWait::Connect);  // throws on time-out and cancel, which end the attempt
      int error = 0;
      socklen_t len = sizeof error;
      ::getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &len);
      if (error == 0) return;
      lastError = error;
    } else {
      lastError = errno;
    }
    Close();
  }
  throw EqorSocketError(lastError, SystemText(lastError));
}

void TqorIdIOHandlerSocket::WaitFor(TWait aWait) {
  // Inside Open, every wait counts against the one connect deadline. Outside Open, each call
  // starts a fresh ReadTimeout window, for writes as well as reads.
  const bool connecting = FConnectDeadline != 0 || aWait == TWait::Connect;
  const long long deadline = connecting ? FConnectDeadline
                             : FSettings.ReadTimeout > 0 ? NowMs() + FSettings.ReadTimeout : 0;
  pollfd fds[2];
  fds[0] = {FSocket, static_cast<short>(aWait == TWait::Read ? POLLIN : POLLOUT), 0};
  nfds_t count = 1;
  if (FSettings.Cancel && FSettings.Cancel->Handle() >= 0) {
    fds[1] = {FSettings.Cancel->Handle(), POLLIN, 0};
    count = 2;
  }
  for (;;) {
    if (FSettings.Cancel && FSettings.Cancel->Fired()) throw EqorCancelledError("Request cancelled.");
    // -1 makes poll wait without limit when there is no deadline.
    int wait = -1;
    if (deadline != 0) {
      // Recomputed on each pass, so after an EINTR the next poll waits only for the time that is
      // left.
      const long long left = deadline - NowMs();
      if (left <= 0) break;
      wait = static_cast<int>(left);
    }
    const int n = ::poll(fds, count, wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EqorSocketError(errno, SystemText(errno));
    }
    if (n == 0) break;
    // The cancel descriptor is checked before the socket, so cancellation wins when both are
    // ready.
    if (count == 2 && fds[1].revents) throw EqorCancelledError("Request cancelled.");
    // Any event, POLLERR or POLLHUP included, returns here; the following recv, send or SO_ERROR
    // read reports the actual error.
    if (fds[0].revents) return;
  }
  throw EqorTimeoutError(connecting ? "Connect timed out." : aWait == TWait::Read ? "Read timed out." : "Write timed out.");
}

std::size_t TqorIdIOHandlerSocket::RawRead(char* aBuffer, std::size_t aCapacity) {
  if (FSocket < 0) throw EqorSocketError(ENOTCONN, SystemText(ENOTCONN));
  for (;;) {
    // A return of 0 means the peer closed its side; it is passed on to the caller as 0.
    const ssize_t n = ::recv(FSocket, aBuffer, aCapacity, 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(TWait::Read);
      continue;
    }
    throw EqorSocketError(errno, SystemText(errno));
  }
}

void TqorIdIOHandlerSocket::RawWrite(const char* aData, std::size_t aSize) {
  if (FSocket < 0) throw EqorSocketError(ENOTCONN, SystemText(ENOTCONN));
  while (aSize > 0) {
    // MSG_NOSIGNAL stops a write to a closed connection from raising SIGPIPE. The send fails with
    // an errno instead, which is thrown as EqorSocketError.
    const ssize_t n = ::send(FSocket, aData, aSize, MSG_NOSIGNAL);
    // A partial send advances the data pointer, and the loop continues until every byte is
    // written.
    if (n >= 0) {
      aData += n;
      aSize -= static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(TWait::Write);
      continue;
    }
    throw EqorSocketError(errno, SystemText(errno));
  }
}

}  // namespace qor
