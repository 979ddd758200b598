#pragma once
// The logic of the translation window: the key store, the one OpenAI client the window owns and
// the two translate commands. Everything here is called on the GUI thread; a command's exchange
// with the service (and its recording) runs on a worker thread of its own, one command at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/qorTranslationView.h"
#include "openai/qorHTTP_API_OpenAI.h"

namespace qor {

struct TqorTranslationSettings {
  // The program's full file path: the samples lie in its folder.
  std::string ProgramPath;
  // The INI file that keeps the key.
  std::string KeyStorePath;
  // Base of every request URL; empty: the service itself.
  std::string BaseURL;

  // This program's path, its key store, and OPENAI_BASE_URL when set.
  static TqorTranslationSettings FromEnvironment();
};

class TqorTranslationController {
public:
  static constexpr std::string_view cModel = "whisper-1";
  static constexpr std::uint32_t cRecordingTime = 10000;  // milliseconds

  TqorTranslationController(IqorTranslationView& aView, TqorTranslationSettings aSettings);
  // Stops a running command and waits for its thread; nothing is shown of it afterwards.
  ~TqorTranslationController();
  TqorTranslationController(const TqorTranslationController&) = delete;
  TqorTranslationController& operator=(const TqorTranslationController&) = delete;

  void FormCreate() { LoadAPIKey(); }
  void FormDestroy() { SaveAPIKey(); }
  void LoadAPIKey();
  void SaveAPIKey();
  // The key edit changed: its text becomes the client's key, at once when no command runs,
  // else as soon as the running one has finished (the worker owns the client meanwhile).
  void txtAPIKeyChange();

  // The client, created on first use.
  TqorHTTP_API_OpenAI& OpenAI();
  // Takes aClient as it is; refused while a command runs.
  void SetOpenAI(std::unique_ptr<TqorHTTP_API_OpenAI> aClient);
  bool HasOpenAI() const { return FOpenAI != nullptr; }

  // Each starts its command unless one is running; the result or the error arrives later
  // through the view.
  void btnTranslateFromAudioClick();
  void btnTranslateFromVoiceClick();
  // Stops the running command's recording or HTTP exchange; it ends without an error box and
  // the log keeps its content.
  void Cancel();
  bool Busy() const { return FBusy; }

  // Replaces the log with aText; CR LF and lone CR count as line breaks like LF.
  void ShowResult(const std::string& aText);

  // The folder of the program followed by aFileName.
  std::string SamplePath(const std::string& aFileName) const;

private:
  struct TOutcome;
  using TWork = std::function<std::string(TqorHTTP_API_OpenAI&)>;

  // aShownSeconds: the countdown second that aStatus already shows.
  void Run(const std::string& aStatus, TWork aWork, std::uint32_t aShownSeconds = 0);
  void Finish(const TOutcome& aOutcome);
  void StartCanceller();
  void ConnectProgress(TqorHTTP_API_OpenAI& aClient);
  void OnRecordProgress(std::uint32_t aRemaining);
  // Posts aAction to the GUI thread; it is dropped when this controller is gone by then.
  void PostToView(std::function<void()> aAction);

  IqorTranslationView& FView;
  TqorTranslationSettings FSettings;
  std::unique_ptr<TqorHTTP_API_OpenAI> FOpenAI;
  // Key typed while a command runs, applied when it ends.
  std::optional<std::string> FPendingKey;
  bool FBusy = false;
  std::atomic<bool> FCancelled{false};
  // Seconds last shown by the recording countdown; touched by the worker only while it runs.
  std::uint32_t FShownSeconds = 0;
  std::atomic<bool> FWorkerDone{true};
  // Dropped first on destruction; actions posted to the view hold only the weak token, which
  // never changes, so the worker may copy it at any time.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
  const std::weak_ptr<int> FAliveToken = FAlive;
  std::jthread FWorker;
  // Repeats the client's Cancel while a cancelled command is still running.
  std::jthread FCanceller;
};

// The countdown shown while recording, e.g. "Recording… 7 s left" (seconds rounded up).
std::string RecordingStatus(std::uint32_t aRemainingMilliseconds);
inline constexpr std::string_view cTranslatingStatus = "Translating…";
inline constexpr std::string_view cCancelledStatus = "Cancelled.";

}  // namespace qor
