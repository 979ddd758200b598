#pragma once
// What every command runs with besides its own options: the settings shared by all commands,
// Ctrl-C turned into a clean cancel, and the recording countdown.

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace qor {

class TqorHTTP_API_OpenAI;

// A mistake on the command line found after CLI11 accepted it: exit status 2.
class EqorCLIUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Options that apply to every command.
struct TqorCLIGlobals {
  std::string ApiKey;
  std::string Organization;
  std::string BaseURL;
  std::string LogFile;
  bool Raw = false;
};

// Puts the key, organization, base URL and protocol log into the client.
void ConfigureClient(TqorHTTP_API_OpenAI& aClient, const TqorCLIGlobals& aGlobals);

// SIGINT and SIGTERM, taken by a watcher thread instead of ending the process: the first one
// calls aStop, and keeps calling it every 100 ms until the watcher goes, so an HTTP request or a
// recording that starts just after the signal is stopped as well. A second signal ends the
// process at once.
class TqorCLIInterrupts {
public:
  // Blocks both signals in the calling thread and so in every thread it starts afterwards; run it
  // first thing in main, before any other thread exists.
  static void Block();

  explicit TqorCLIInterrupts(std::function<void()> aStop);
  ~TqorCLIInterrupts();
  TqorCLIInterrupts(const TqorCLIInterrupts&) = delete;
  TqorCLIInterrupts& operator=(const TqorCLIInterrupts&) = delete;

  // The signal received, or 0.
  int Signal() const { return FSignal.load(); }

private:
  void Watch();

  std::function<void()> FStop;
  std::atomic<int> FSignal{0};
  int FSignals = -1;  // signalfd of the two signals
  int FWake = -1;     // eventfd that ends the watcher
  std::thread FWatcher;
};

// "Recording… 7 s left" on one terminal line, rewritten as the seconds go down and wiped when
// the recording ends (or this object goes, whichever comes first).
class TqorCLICountdown {
public:
  explicit TqorCLICountdown(int aFd) : FFd(aFd) {}
  ~TqorCLICountdown() { Clear(); }
  TqorCLICountdown(const TqorCLICountdown&) = delete;
  TqorCLICountdown& operator=(const TqorCLICountdown&) = delete;

  // Progress of the recorder; called on its thread.
  void Show(std::uint32_t aRecorded, std::uint32_t aRemaining);
  void Clear();

private:
  void Write(const std::string& aText);

  std::mutex FLock;
  int FFd;
  bool FShown = false;
  std::uint32_t FSeconds = UINT32_MAX;
};

}  // namespace qor
