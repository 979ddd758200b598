#pragma once
// The translation window: an API key edit, a list of sample recordings, the two translate
// commands and a log box for the English text. A thin Qt view over TqorTranslationController,
// which holds the logic and the one OpenAI client.

#include <QWidget>

#include <memory>
#include <string>

#include "app/qorTranslationController.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qor {

class TFRMOpenAITranslation : public QWidget, private IqorTranslationView {
  Q_OBJECT

public:
  // Builds the window and reads the stored key (FormCreate).
  explicit TFRMOpenAITranslation(TqorTranslationSettings aSettings = TqorTranslationSettings::FromEnvironment(),
                                 QWidget* aParent = nullptr);
  // Writes the key back (FormDestroy), stops a running command, then frees the client.
  ~TFRMOpenAITranslation() override;

  TqorHTTP_API_OpenAI& OpenAI() { return FController->OpenAI(); }
  void SetOpenAI(std::unique_ptr<TqorHTTP_API_OpenAI> aClient) { FController->SetOpenAI(std::move(aClient)); }
  TqorTranslationController& Controller() { return *FController; }

  // The controls, parented to the window (declaration order as laid out).
  QFrame* pnlTop;
  QFrame* pnlClient;
  QPlainTextEdit* memoLog;
  QComboBox* cboAudioFiles;
  QLabel* lblFiles;
  QPushButton* btnTranslateFromAudio;
  QPushButton* btnTranslateFromVoice;
  QLineEdit* txtAPIKey;
  QLabel* Label1;
  // What a running command is doing, and the way to stop it.
  QLabel* lblStatus;
  QPushButton* btnCancel;

private:
  void CreateControls();
  void FitCaptions();
  void FormCreate();
  void FormDestroy();
  // Runs an event handler; an error it raises is shown in a message box and the window goes on.
  template <typename F>
  void Handle(F&& aHandler);

  std::string APIKeyText() const override;
  void SetAPIKeyText(const std::string& aText) override;
  std::string SelectedAudioFile() const override;
  void SetLogText(const std::string& aText) override;
  void ShowError(const std::string& aMessage) override;
  void SetBusy(bool aBusy) override;
  void SetStatus(const std::string& aText) override;
  void Post(std::function<void()> aAction) override;

  std::unique_ptr<TqorTranslationController> FController;
};

}  // namespace qor
