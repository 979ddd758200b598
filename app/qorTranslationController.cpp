/*
 * Implements the translation window's logic: loading and saving the API key through the key store,
 * creating the OpenAI client on first use, and running each translate command on a worker jthread.
 * Run joins the previous command's threads, applies a pending key, sets the flags and starts the
 * worker. The worker posts its TOutcome through PostToView to Finish on the GUI thread. Cancel
 * sets FCancelled and starts a canceller thread that calls the client's Cancel every 20 ms until
 * FWorkerDone. Progress callbacks throw to abort a recording. The destructor drops FAlive first,
 * so actions posted earlier do nothing when they arrive.
 */
#include "app/qorTranslationController.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/qorKeyStore.h"
#include "openai/qorAudioRecorder.h"

namespace qor {

namespace fs = std::filesystem;

TqorTranslationSettings TqorTranslationSettings::FromEnvironment() {
  TqorTranslationSettings settings;
  std::error_code error;
  // On Linux, /proc/self/exe links to the running executable; a failure is swallowed through the
  // error code.
  settings.ProgramPath = fs::read_symlink("/proc/self/exe", error).string();
  settings.KeyStorePath = qor::KeyStorePath(settings.ProgramPath);
  if (const char* base = std::getenv("OPENAI_BASE_URL")) settings.BaseURL = base;
  return settings;
}

std::string RecordingStatus(std::uint32_t aRemainingMilliseconds) {
  // Rounds up to whole seconds: 10000 gives 10, 9001 gives 10, 1 gives 1.
  return "Recording… " + std::to_string((aRemainingMilliseconds + 999) / 1000) + " s left";
}

// Built on the worker and copied into the posted action. Either Error is set, or Cancelled is
// true, or Text holds the result.
struct TqorTranslationController::TOutcome {
  std::string Text;
  std::optional<std::string> Error;
  bool Cancelled = false;
};

TqorTranslationController::TqorTranslationController(IqorTranslationView& aView, TqorTranslationSettings aSettings)
    : FView(aView), FSettings(std::move(aSettings)) {}

// Dropping FAlive first makes any Finish already queued do nothing. The canceller stops only once
// FWorkerDone is set, which the worker does before posting, so joining the canceller and then the
// worker cannot wait forever.
TqorTranslationController::~TqorTranslationController() {
  FAlive.reset();
  if (!FWorker.joinable()) return;
  FCancelled = true;
  if (!FCanceller.joinable()) StartCanceller();
  FCanceller.join();
  FWorker.join();
}

void TqorTranslationController::LoadAPIKey() {
  const std::string key = ReadStoredKey(FSettings.KeyStorePath);
  // An edit raises its change event only when its text really changes.
  if (key == FView.APIKeyText()) return;
  // SetAPIKeyText raises no change event, so the controller passes the new key to the client
  // itself.
  FView.SetAPIKeyText(key);
  txtAPIKeyChange();
}

void TqorTranslationController::SaveAPIKey() { WriteStoredKey(FSettings.KeyStorePath, FView.APIKeyText()); }

void TqorTranslationController::txtAPIKeyChange() {
  TqorHTTP_API_OpenAI& client = OpenAI();
  if (FBusy)
    FPendingKey = FView.APIKeyText();
  else
    client.OpenAIOptions().SetApiKey(FView.APIKeyText());
}

TqorHTTP_API_OpenAI& TqorTranslationController::OpenAI() {
  if (!FOpenAI) {
    FOpenAI = std::make_unique<TqorHTTP_API_OpenAI>();
    if (!FSettings.BaseURL.empty()) FOpenAI->OpenAIOptions().SetBaseURL(FSettings.BaseURL);
  }
  return *FOpenAI;
}

void TqorTranslationController::SetOpenAI(std::unique_ptr<TqorHTTP_API_OpenAI> aClient) {
  // The worker holds a reference to the current client; replacing it would destroy that object
  // under the running command.
  if (FBusy) throw std::logic_error("The OpenAI client cannot be replaced while a command runs.");
  FOpenAI = std::move(aClient);
}

std::string TqorTranslationController::SamplePath(const std::string& aFileName) const {
  // Example: ProgramPath "/opt/app/qor" gives "/opt/app/german.mp3". For "/qor" the parent "/"
  // already ends in a slash and gets no second one.
  std::string folder = fs::path(FSettings.ProgramPath).parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + aFileName;
}

void TqorTranslationController::btnTranslateFromAudioClick() {
  if (FBusy) return;
  const std::string path = SamplePath(FView.SelectedAudioFile());
  // The path is captured by value, so the worker never reads from the view.
  Run(std::string(cTranslatingStatus), [path](TqorHTTP_API_OpenAI& aClient) {
    TqorOpenAIClass_Request_Translation request;
    request.SetFilename(path);
    request.SetModel(std::string(cModel));
    return aClient.CreateTranslationFromFile(request)->Text();
  });
}

void TqorTranslationController::btnTranslateFromVoiceClick() {
  if (FBusy) return;
  // The status already shows 10 s, so 10 is passed as the shown second; progress then posts only
  // when the rounded value changes.
  Run(
      RecordingStatus(cRecordingTime),
      [](TqorHTTP_API_OpenAI& aClient) {
        TqorOpenAIClass_Request_Translation request;
        request.SetModel(std::string(cModel));
        return aClient.CreateTranslation(request, cRecordingTime)->Text();
      },
      (cRecordingTime + 999) / 1000);
}

void TqorTranslationController::Cancel() {
  // A second Cancel, or a Cancel while idle, is ignored.
  if (!FBusy || FCancelled) return;
  FCancelled = true;
  StartCanceller();
}

void TqorTranslationController::StartCanceller() {
  // A raw pointer is safe to keep while busy, because SetOpenAI refuses to replace the client
  // then.
  TqorHTTP_API_OpenAI* client = FOpenAI.get();
  // The client stops only what runs at that moment: a cancel that falls between the recording and
  // the start of the request would miss it, so it is repeated until the worker is out.
  FCanceller = std::jthread([this, client] {
    while (!FWorkerDone) {
      client->Cancel();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

void TqorTranslationController::ShowResult(const std::string& aText) {
  std::string text;
  text.reserve(aText.size());
  // Example: "a\r\nb\rc\n" becomes "a\nb\nc\n" and then "a\nb\nc" after the final pop; only one
  // trailing break is removed.
  for (std::size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] != '\r') {
      text += aText[i];
    } else {
      text += '\n';
      if (i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
    }
  }
  // Lines, not a text: a final line break does not start another, empty line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  FView.SetLogText(text);
}

void TqorTranslationController::Run(const std::string& aStatus, TWork aWork, std::uint32_t aShownSeconds) {
  // The last command's threads, already done.
  if (FCanceller.joinable()) FCanceller.join();
  if (FWorker.joinable()) FWorker.join();
  TqorHTTP_API_OpenAI& client = OpenAI();
  if (FPendingKey) client.OpenAIOptions().SetApiKey(*FPendingKey);
  FPendingKey.reset();
  // The callback is re-attached on every run, because SetOpenAI may have swapped the client since
  // the last command.
  ConnectProgress(client);
  FBusy = true;
  // The flags are reset before the thread starts, so the worker and a later canceller never see
  // the previous command's values.
  FCancelled = false;
  FWorkerDone = false;
  FShownSeconds = aShownSeconds;
  FView.SetBusy(true);
  FView.SetStatus(aStatus);
  FWorker = std::jthread([this, &client, work = std::move(aWork)] {
    TOutcome outcome;
    try {
      outcome.Text = work(client);
    } catch (const EqorAudioRecordCancelled&) {
      outcome.Cancelled = true;
    } catch (const EqorCancelledError&) {
      outcome.Cancelled = true;
    } catch (const std::exception& e) {
      outcome.Error = e.what();
    } catch (...) {
      outcome.Error = "Unknown error";
    }
    // This is set before posting, so the canceller loop exits and Finish's join returns promptly.
    FWorkerDone = true;
    PostToView([this, outcome] { Finish(outcome); });
  });
}

void TqorTranslationController::Finish(const TOutcome& aOutcome) {
  if (FCanceller.joinable()) FCanceller.join();  // ends as soon as it sees the worker done
  FBusy = false;
  // The key typed during the command is applied now that the worker no longer uses the client.
  if (FPendingKey && FOpenAI) FOpenAI->OpenAIOptions().SetApiKey(*FPendingKey);
  FPendingKey.reset();
  FView.SetBusy(false);
  // A result that arrives after Cancel is dropped like the cancelled exchange it belongs to.
  if (FCancelled || aOutcome.Cancelled) {
    FView.SetStatus(std::string(cCancelledStatus));
    return;
  }
  // The status is cleared before ShowError, which is modal and returns only when the box is
  // closed.
  FView.SetStatus("");
  if (aOutcome.Error)
    FView.ShowError(*aOutcome.Error);
  else
    ShowResult(aOutcome.Text);
}

void TqorTranslationController::ConnectProgress(TqorHTTP_API_OpenAI& aClient) {
  // The first callback argument is ignored; only the remaining milliseconds matter here.
  aClient.SetOnRecordProgress([this](std::uint32_t, std::uint32_t aRemaining) { OnRecordProgress(aRemaining); });
}

void TqorTranslationController::OnRecordProgress(std::uint32_t aRemaining) {
  // Also stops a recording whose device opened only after Cancel was pressed.
  if (FCancelled) throw EqorAudioRecordCancelled();
  if (aRemaining == 0) {
    // Once the remaining time reaches 0, the status switches from the countdown to translating.
    PostToView([this] { FView.SetStatus(std::string(cTranslatingStatus)); });
    return;
  }
  // Example: with 10 shown, 9400 rounds to 10 and posts nothing; 8999 rounds to 9 and posts
  // "Recording… 9 s left". Posting only on a change keeps the GUI queue short.
  const std::uint32_t seconds = (aRemaining + 999) / 1000;
  if (seconds == FShownSeconds) return;
  FShownSeconds = seconds;
  PostToView([this, seconds] { FView.SetStatus(RecordingStatus(seconds * 1000)); });
}

void TqorTranslationController::PostToView(std::function<void()> aAction) {
  // Only the weak token is captured. The action runs only if FAlive still exists when the queued
  // call reaches the GUI thread.
  FView.Post([alive = FAliveToken, action = std::move(aAction)] {
    if (!alive.expired()) action();
  });
}

}  // namespace qor
