#include "cli/qorCLI_Session.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "openai/qorHTTP_API_OpenAI.h"

namespace qor {

namespace {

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
  if (!aGlobals.LogFile.empty()) {
    options.LogOptions().SetFileName(aGlobals.LogFile);
    options.LogOptions().SetEnabled(true);
  }
}

// ---- interrupts ----

void TqorCLIInterrupts::Block() {
  const sigset_t set = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TqorCLIInterrupts::TqorCLIInterrupts(std::function<void()> aStop)
    : FStop(std::move(aStop)), FWatcher([this](std::stop_token aToken) { Watch(aToken); }) {}

TqorCLIInterrupts::~TqorCLIInterrupts() {
  FWatcher.request_stop();
  if (FWatcher.joinable()) FWatcher.join();
}

void TqorCLIInterrupts::Watch(std::stop_token aStop) {
  const sigset_t set = InterruptSignals();
  while (!aStop.stop_requested()) {
    const timespec wait{0, 100'000'000};
    const int signal = sigtimedwait(&set, nullptr, &wait);
    if (signal > 0) {
      if (FSignal.load() != 0) _exit(128 + signal);
      FSignal.store(signal);
    }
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
  const std::uint32_t seconds = (aRemaining + 999) / 1000;
  if (FShown && seconds == FSeconds) return;
  FSeconds = seconds;
  FShown = true;
  Write("\rRecording\u2026 " + std::to_string(seconds) + " s left\033[K");
}

void TqorCLICountdown::Clear() {
  std::lock_guard lock(FLock);
  if (FShown) Write("\r\033[K");
  FShown = false;
}

}  // namespace qor
