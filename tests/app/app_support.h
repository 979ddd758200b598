#pragma once
// Shared pieces of the window-logic tests: a plain view that records what the logic shows, and a
// program folder of the test's own holding the samples and the key store.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "alsa/fed_microphone.h"
#include "app/qorTranslationController.h"

namespace qor::test {

namespace fs = std::filesystem;

class TRecordingView : public IqorTranslationView {
public:
  std::string Key;
  std::string Sample = "german.mp3";
  std::string Log;
  std::vector<std::string> Errors;
  std::vector<std::string> Statuses;
  bool BusyNow = false;

  std::string APIKeyText() const override { return Key; }
  void SetAPIKeyText(const std::string& aText) override { Key = aText; }
  std::string SelectedAudioFile() const override { return Sample; }
  void SetLogText(const std::string& aText) override { Log = aText; }
  void ShowError(const std::string& aMessage) override { Errors.push_back(aMessage); }
  void SetBusy(bool aBusy) override { BusyNow = aBusy; }
  void SetStatus(const std::string& aText) override { Statuses.push_back(aText); }
  void Post(std::function<void()> aAction) override {
    std::lock_guard lock(FLock);
    FPosted.push_back(std::move(aAction));
    FChanged.notify_all();
  }

  // Runs posted actions on the calling thread, the "GUI thread", until aDone holds; false when
  // it does not within a minute.
  bool RunUntil(const std::function<bool()>& aDone) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!aDone()) {
      std::function<void()> action;
      {
        std::unique_lock lock(FLock);
        if (!FChanged.wait_until(lock, deadline, [this] { return !FPosted.empty(); })) return false;
        action = std::move(FPosted.front());
        FPosted.pop_front();
      }
      action();
    }
    return true;
  }

  // Runs what has been posted so far.
  void RunPosted() {
    for (;;) {
      std::function<void()> action;
      {
        std::lock_guard lock(FLock);
        if (FPosted.empty()) return;
        action = std::move(FPosted.front());
        FPosted.pop_front();
      }
      action();
    }
  }

  // The user types: the edit's text changes and its change event runs.
  void Type(TqorTranslationController& aController, const std::string& aText) {
    Key = aText;
    aController.txtAPIKeyChange();
  }

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FPosted;
};

// A program folder: "openai-translation" with its INI file beside it, and the samples german.mp3
// and spanish.mp3 (the others are missing on purpose).
class TProgramFolder {
public:
  TProgramFolder() {
    for (const char* name : {"german.mp3", "spanish.mp3"})
      fs::copy_file(fs::path(QOR_SOURCE_DIR) / "samples" / name, FDir.Path() / name);
  }
  std::string Program() const { return FDir / "openai-translation"; }
  std::string Ini() const { return FDir / "openai-translation.ini"; }
  const fs::path& Path() const { return FDir.Path(); }

  TqorTranslationSettings Settings(const std::string& aBaseURL) const {
    TqorTranslationSettings settings;
    settings.ProgramPath = Program();
    settings.KeyStorePath = Ini();
    settings.BaseURL = aBaseURL;
    return settings;
  }

private:
  TTempDir FDir;
};

}  // namespace qor::test
