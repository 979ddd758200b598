/*
 * Builds the translation window in Qt and hands every user event to a TqorTranslationController
 * that it owns. It also implements that controller's view interface, so the controller can read
 * the key and the picked file, write the log and status, switch the busy state and post work back
 * to the GUI thread. The constructor lays out the controls and connects their signals through
 * Handle, then lets the controller load the stored key. The destructor lets the controller save
 * the key before destroying it. Handler exceptions are caught and shown in a message box so that
 * none reaches the event loop.
 */
#include "app/fOpenAITranslation.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace qor {

namespace {

QString ToQt(const std::string& aText) { return QString::fromStdString(aText); }

QFrame* Panel(QWidget* aParent) {
  auto* panel = new QFrame(aParent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  return panel;
}

template <typename W>
W* Place(W* aWidget, int aLeft, int aTop, int aWidth, int aHeight) {
  aWidget->setGeometry(aLeft, aTop, aWidth, aHeight);
  return aWidget;
}

void ShowErrorBox(QWidget* aParent, const std::string& aMessage) {
  QMessageBox::critical(aParent, QGuiApplication::applicationDisplayName(), ToQt(aMessage));
}

}  // namespace

// FController is built in the initializer list, before any control exists. It keeps a reference to
// this window as its view; the cast picks the private base, which is reachable inside the class.
TFRMOpenAITranslation::TFRMOpenAITranslation(TqorTranslationSettings aSettings, QWidget* aParent)
    : QWidget(aParent),
      FController(std::make_unique<TqorTranslationController>(static_cast<IqorTranslationView&>(*this), std::move(aSettings))) {
  // Controls must exist before FormCreate, because loading the key reads and writes txtAPIKey
  // through the view methods below.
  CreateControls();
  FormCreate();
}

TFRMOpenAITranslation::~TFRMOpenAITranslation() {
  // FormDestroy writes the key file and can throw "Unable to write to <path>". A throw escaping a
  // destructor would terminate the program, so it is reported here with no parent, because the
  // window is being torn down.
  try {
    FormDestroy();
  } catch (const std::exception& e) {
    ShowErrorBox(nullptr, e.what());
  }
  // Ending the controller here cancels and joins a running command inside this body, while the
  // controls it may still touch are alive.
  FController.reset();
}

void TFRMOpenAITranslation::CreateControls() {
  setWindowTitle(QStringLiteral("OpenAI Translation - Varnoke Software"));
  if (QFontDatabase::hasFamily(QStringLiteral("Segoe UI"))) setFont(QFont(QStringLiteral("Segoe UI"), 9));
  // The resize comes before the move, so that rect().center() already reflects the final 796 by
  // 608 size when the window is centred on the primary screen's available area.
  resize(796, 608);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  pnlTop = Panel(this);
  // The top panel has no layout and keeps a fixed height for its absolutely placed controls; the
  // client panel gets stretch 1 and takes all resizing.
  pnlTop->setFixedHeight(121);
  pnlClient = Panel(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(6);
  layout->addWidget(pnlTop);
  layout->addWidget(pnlClient, 1);

  memoLog = new QPlainTextEdit(pnlClient);
  memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memoLog->setTabChangesFocus(true);
  auto* clientLayout = new QVBoxLayout(pnlClient);
  clientLayout->setContentsMargins(3, 3, 3, 3);  // the frame adds the fourth pixel
  clientLayout->addWidget(memoLog);

  // Each control is placed at fixed pixel coordinates inside pnlTop.
  cboAudioFiles = Place(new QComboBox(pnlTop), 24, 69, 222, 23);
  cboAudioFiles->addItems({QStringLiteral("german.mp3"), QStringLiteral("spanish.mp3"), QStringLiteral("italian.mp3"),
                           QStringLiteral("french.mp3")});
  cboAudioFiles->setCurrentIndex(0);
  lblFiles = Place(new QLabel(QStringLiteral("Audio Files:"), pnlTop), 24, 48, 61, 15);
  btnTranslateFromAudio = Place(new QPushButton(QStringLiteral("Translate Audio File"), pnlTop), 264, 63, 131, 36);
  btnTranslateFromVoice = Place(new QPushButton(QStringLiteral("Record Voice and Translate"), pnlTop), 608, 63, 171, 36);
  txtAPIKey = Place(new QLineEdit(pnlTop), 116, 8, 663, 23);
  txtAPIKey->setEchoMode(QLineEdit::Password);
  txtAPIKey->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
  Label1 = Place(new QLabel(QStringLiteral("OpenAI API Key:"), pnlTop), 24, 11, 86, 15);
  lblStatus = Place(new QLabel(pnlTop), 264, 45, 515, 15);
  btnCancel = Place(new QPushButton(QStringLiteral("Cancel"), pnlTop), 411, 63, 91, 36);
  btnCancel->setEnabled(false);
  // This runs after every control is placed, because it reads the geometry of Label1 and
  // txtAPIKey.
  FitCaptions();

  setTabOrder(cboAudioFiles, btnTranslateFromAudio);
  setTabOrder(btnTranslateFromAudio, btnTranslateFromVoice);
  setTabOrder(btnTranslateFromVoice, txtAPIKey);
  setTabOrder(txtAPIKey, btnCancel);
  setTabOrder(btnCancel, memoLog);
  cboAudioFiles->setFocus();

  // SetAPIKeyText blocks this signal, so only user edits reach txtAPIKeyChange this way.
  connect(txtAPIKey, &QLineEdit::textChanged, this, [this] { Handle([this] { FController->txtAPIKeyChange(); }); });
  connect(btnTranslateFromAudio, &QPushButton::clicked, this,
          [this] { Handle([this] { FController->btnTranslateFromAudioClick(); }); });
  connect(btnTranslateFromVoice, &QPushButton::clicked, this,
          [this] { Handle([this] { FController->btnTranslateFromVoiceClick(); }); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Handle([this] { FController->Cancel(); }); });
}

void TFRMOpenAITranslation::FitCaptions() {
  // The layout is measured for Segoe UI 9 pt; a wider desktop font must not clip the captions.
  for (QLabel* label : {Label1, lblFiles}) {
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()), std::max(label->height(), needed.height()));
  }
  // The key edit starts at least 7 px right of its caption and keeps its right edge. Example:
  // Label1 at x 24 widened to 100 px has right() 123, so keyLeft is 130; the edit's right() stays
  // 778 (116 + 663 - 1) and its width becomes 778 + 1 - 130 = 649.
  const int keyLeft = std::max(txtAPIKey->x(), Label1->geometry().right() + 7);
  txtAPIKey->setGeometry(keyLeft, txtAPIKey->y(), txtAPIKey->geometry().right() + 1 - keyLeft, txtAPIKey->height());
}

void TFRMOpenAITranslation::FormCreate() {
  Handle([this] { FController->FormCreate(); });
}

void TFRMOpenAITranslation::FormDestroy() { FController->FormDestroy(); }

template <typename F>
void TFRMOpenAITranslation::Handle(F&& aHandler) {
  // Exceptions must not cross Qt's event loop.
  try {
    aHandler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

std::string TFRMOpenAITranslation::APIKeyText() const { return txtAPIKey->text().toStdString(); }

void TFRMOpenAITranslation::SetAPIKeyText(const std::string& aText) {
  // The blocker suppresses textChanged for this scope, so a programmatic set does not call back
  // into the controller.
  const QSignalBlocker quiet(txtAPIKey);
  txtAPIKey->setText(ToQt(aText));
}

std::string TFRMOpenAITranslation::SelectedAudioFile() const { return cboAudioFiles->currentText().toStdString(); }

void TFRMOpenAITranslation::SetLogText(const std::string& aText) { memoLog->setPlainText(ToQt(aText)); }

void TFRMOpenAITranslation::ShowError(const std::string& aMessage) { ShowErrorBox(this, aMessage); }

// Cancel is enabled exactly when both translate buttons are disabled.
void TFRMOpenAITranslation::SetBusy(bool aBusy) {
  btnTranslateFromAudio->setEnabled(!aBusy);
  btnTranslateFromVoice->setEnabled(!aBusy);
  btnCancel->setEnabled(aBusy);
}

void TFRMOpenAITranslation::SetStatus(const std::string& aText) { lblStatus->setText(ToQt(aText)); }

// Because the call is queued, aAction runs later from the event loop of this window's thread and
// never inside Post, even when Post is called on the GUI thread.
void TFRMOpenAITranslation::Post(std::function<void()> aAction) {
  // Queued to this window: dropped by Qt when the window is gone first.
  QMetaObject::invokeMethod(this, std::move(aAction), Qt::QueuedConnection);
}

}  // namespace qor
