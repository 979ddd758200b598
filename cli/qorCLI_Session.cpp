/*
 * Sets up what commands share at run time. ConfigureClient copies the global options into the API
 * client. TqorCLIInterrupts reads SIGINT and SIGTERM from a signalfd on a watcher thread and calls
 * a stop function, which only works when Block ran before any other thread started.
 * TqorCLICountdown draws one status line on a file descriptor and guards it with a mutex, because
 * the recorder calls Show from its own thread.
 */
#include "cli/qorCLI_Session.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "openai/qorHTTP_API_OpenAI.h"

namespace qor {

namespace {

// Block and the signalfd use this one set, so the signals that are blocked are the same ones the
// watcher reads.
sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void ConfigureClient(TqorHTTP_API_OpenAI& aClient, const TqorCLIGlobals& aGlobals) {
  auto& options = aClient.OpenAIOptions();
  options.SetApiKey(aGlobals.ApiKey);
  options.SetOrganization(aGlobals.Organization);
  options.SetBaseURL(aGlobals.BaseURL);
  // Logging is switched on only when a file is named. An empty LogFile leaves the client's log
  // settings as they were.
  if (!aGlobals.LogFile.empty()) {
    options.LogOptions().SetFileName(aGlobals.LogFile);
    options.LogOptions().SetEnabled(true);
  }
}

// ---- interrupts ----

void TqorCLIInterrupts::Block() {
  const sigset_t set = InterruptSignals();
  // A signalfd receives only signals that are blocked. If a thread left them unblocked, the
  // default action would end the process instead.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TqorCLIInterrupts::TqorCLIInterrupts(std::function<void()> aStop) : FStop(std::move(aStop)) {
  const sigset_t set = InterruptSignals();
  FSignals = ::signalfd(-1, &set, SFD_CLOEXEC);
  FWake = ::eventfd(0, EFD_CLOEXEC);
  // If either descriptor fails, the other is closed before throwing, and errno is saved first so
  // that close cannot overwrite it.
  if (FSignals < 0 || FWake < 0) {
    const int error = errno;
    if (FSignals >= 0) ::close(FSignals);
    if (FWake >= 0) ::close(FWake);
    throw std::system_error(error, std::system_category(), "signal watcher");
  }
  // The thread starts only after both descriptors are valid. It captures this, which is why
  // copying is deleted.
  FWatcher = std::thread([this] { Watch(); });
}

TqorCLIInterrupts::~TqorCLIInterrupts() {
  const std::uint64_t one = 1;
  // The eventfd write wakes poll in Watch, and the write is retried after EINTR. The join must
  // come before the closes, so the watcher never polls a descriptor that has been closed.
  while (::write(FWake, &one, sizeof one) < 0 && errno == EINTR) {
  }
  FWatcher.join();
  ::close(FSignals);
  ::close(FWake);
}

void TqorCLIInterrupts::Watch() {
  for (;;) {
    pollfd fds[2] = {{FSignals, POLLIN, 0}, {FWake, POLLIN, 0}};
    // Once interrupted, wake every 100 ms to stop whatever started since.
    if (::poll(fds, 2, FSignal.load() ? 100 : -1) < 0 && errno != EINTR) return;
    // A wake ends the watcher even if a signal is waiting in the same poll.
    if (fds[1].revents) return;
    signalfd_siginfo info{};
    if (fds[0].revents && ::read(FSignals, &info, sizeof info) == sizeof info) {
      const int signal = static_cast<int>(info.ssi_signo);
      // On a second signal, _exit ends the process at once without destructors; SIGINT (2) gives
      // status 130.
      if (FSignal.load() != 0) _exit(128 + signal);
      FSignal.store(signal);
    }
    // This runs after every wake once a signal has been seen, timeouts included, so a request or
    // recording started after the first signal is stopped too.
    if (FSignal.load() != 0) FStop();
  }
}

// ---- countdown ----

void TqorCLICountdown::Write(const std::string& aText) {
  const char* data = aText.data();
  std::size_t left = aText.size();
  while (left > 0) {
    const ssize_t n = ::write(FFd, data, left);
    if (n < 0 && errno == EINTR) continue;
    // A zero-length write or any error other than EINTR drops the rest of the text.
    if (n <= 0) return;  // a countdown that cannot be shown is not worth failing for
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

void TqorCLICountdown::Show(std::uint32_t /*aRecorded*/, std::uint32_t aRemaining) {
  std::lock_guard lock(FLock);
  if (aRemaining == 0) {
    if (FShown) Write("\r\033[K");
    FShown = false;
    return;
  }
  // The remaining milliseconds are rounded up to whole seconds: 1 ms gives 1 s, 1000 gives 1, 1001
  // gives 2. So "0 s left" is never shown while time remains.
  const std::uint32_t seconds = (aRemaining + 999) / 1000;
  // The line is redrawn only when the whole second changes. FSeconds starts at UINT32_MAX, and
  // FShown is false at first, so the first call always draws.
  if (FShown && seconds == FSeconds) return;
  FSeconds = seconds;
  FShown = true;
  // The "\r" returns to the start of the line and "\033[K" wipes what is left of the longer line
  // before it.
  Write("\rRecording\u2026 " + std::to_string(seconds) + " s left\033[K");
}

void TqorCLICountdown::Clear() {
  std::lock_guard lock(FLock);
  if (FShown) Write("\r\033[K");
  FShown = false;
}

}  // namespace qor
