// The window itself, drawn off screen: its controls as laid out, and both commands end to end as
// a person uses them, against the contract server and the fed microphone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "alsa/fed_microphone.h"
#include "app/fOpenAITranslation.h"
#include "support/qorPrismServer.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Closes message boxes as they appear and keeps their text, so that an error fails the test
// instead of waiting for a click.
class TMessageBoxCatcher {
public:
  // Every 50 ms while the event loop runs, for example inside qWaitFor, the active modal widget is
  // checked. If it is a QMessageBox, its text is kept and the box is closed with Ok, so the test
  // does not hang in the box's exec.
  TMessageBoxCatcher() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Texts.push_back(box->text().toStdString());
        box->done(QMessageBox::Ok);
      }
    });
    FTimer.start(50);
  }
  // Texts of the closed boxes, in the order they appeared.
  std::vector<std::string> Texts;

private:
  QTimer FTimer;
};

// FedMicrophoneTest provides FDir. SetUp copies the four samples into it, and TMPDIR points there
// until TearDown, so everything the window writes stays in FDir.
class Window : public FedMicrophoneTest {
protected:
  void SetUp() override {
    FedMicrophoneTest::SetUp();
    for (const char* name : {"german.mp3", "spanish.mp3", "italian.mp3", "french.mp3"})
      fs::copy_file(fs::path(QOR_SOURCE_DIR) / "samples" / name, FDir.Path() / name);
    // The old TMPDIR is kept so TearDown can restore it exactly, including removing it when it was
    // unset.
    if (const char* old = std::getenv("TMPDIR")) FOldTmp = old;
    ::setenv("TMPDIR", FDir.Path().c_str(), 1);
  }
  void TearDown() override {
    if (FOldTmp)
      ::setenv("TMPDIR", FOldTmp->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // Program path and key store both lie in FDir. Since SamplePath takes the program's folder, the
  // window finds the copied samples, and the INI lands where the tests read it.
  TqorTranslationSettings Settings(const std::string& aBaseURL) {
    TqorTranslationSettings settings;
    settings.ProgramPath = FDir / "openai-translation";
    settings.KeyStorePath = FDir / "openai-translation.ini";
    settings.BaseURL = aBaseURL;
    return settings;
  }

  std::optional<std::string> FOldTmp;
};

TEST_F(Window, ControlsAreLaidOutAsDesigned) {
  TFRMOpenAITranslation window(Settings(""));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "OpenAI Translation - Varnoke Software");
  EXPECT_EQ(window.size(), QSize(796, 608));

  const struct {
    QWidget* Control;
    QWidget* Parent;
    QRect Geometry;
  } controls[] = {
      {window.pnlTop, &window, {3, 3, 790, 121}},
      {window.pnlClient, &window, {3, 130, 790, 475}},
      {window.memoLog, window.pnlClient, {4, 4, 782, 467}},
      {window.Label1, window.pnlTop, {24, 11, 86, 15}},
      {window.txtAPIKey, window.pnlTop, {116, 8, 663, 23}},
      {window.lblFiles, window.pnlTop, {24, 48, 61, 15}},
      {window.cboAudioFiles, window.pnlTop, {24, 69, 222, 23}},
      {window.btnTranslateFromAudio, window.pnlTop, {264, 63, 131, 36}},
      {window.btnTranslateFromVoice, window.pnlTop, {608, 63, 171, 36}},
  };
  // Each control must have its designed parent and rectangle, except where the desktop font can
  // widen it.
  for (const auto& c : controls) {
    SCOPED_TRACE(c.Control->metaObject()->className());
    EXPECT_EQ(c.Control->parentWidget(), c.Parent);
    const QRect actual = c.Control->geometry();
    if (auto* label = qobject_cast<QLabel*>(c.Control)) {
      // Captions grow from their place when the desktop font is wider than the designed one.
      EXPECT_EQ(actual.topLeft(), c.Geometry.topLeft());
      EXPECT_GE(actual.width(), std::max(c.Geometry.width(), label->sizeHint().width()));
      EXPECT_GE(actual.height(), c.Geometry.height());
    } else if (c.Control == window.txtAPIKey) {
      EXPECT_EQ(actual.top(), c.Geometry.top());
      EXPECT_EQ(actual.right(), c.Geometry.right());
      EXPECT_GE(actual.left(), std::max(c.Geometry.left(), window.Label1->geometry().right() + 1));
    } else {
      EXPECT_EQ(actual, c.Geometry);
    }
  }

  EXPECT_EQ(window.Label1->text(), "OpenAI API Key:");
  EXPECT_EQ(window.lblFiles->text(), "Audio Files:");
  EXPECT_EQ(window.btnTranslateFromAudio->text(), "Translate Audio File");
  EXPECT_EQ(window.btnTranslateFromVoice->text(), "Record Voice and Translate");
  EXPECT_EQ(window.txtAPIKey->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window.txtAPIKey->text(), "");
  EXPECT_FALSE(window.memoLog->isReadOnly());
  EXPECT_EQ(window.memoLog->toPlainText(), "");
  EXPECT_EQ(window.memoLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(window.cboAudioFiles->isEditable());
  QStringList items;
  for (int i = 0; i < window.cboAudioFiles->count(); ++i) items << window.cboAudioFiles->itemText(i);
  EXPECT_EQ(items, QStringList({"german.mp3", "spanish.mp3", "italian.mp3", "french.mp3"}));
  EXPECT_EQ(window.cboAudioFiles->currentIndex(), 0);
  EXPECT_FALSE(window.btnCancel->isEnabled());

  // Tab order: the list, both buttons, the key edit, then the log.
  const QWidget* order[] = {window.cboAudioFiles, window.btnTranslateFromAudio, window.btnTranslateFromVoice,
                            window.txtAPIKey, window.btnCancel, window.memoLog};
  // The walk skips widgets with Qt::NoFocus, such as labels and frames, so each listed widget's
  // next focusable widget must be the next entry.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    const QWidget* next = order[i]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << i;
  }
}

// The contract server answers both the file translation and the recorded voice. The catcher turns
// any error box into a failure at the end instead of a hang.
TEST_F(Window, BothCommandsEndToEndAgainstTheContractServer) {
  PrismServer server(QOR_SOURCE_DIR, QOR_SHARED_DIR "/openai/openapi.yaml");
  TMessageBoxCatcher boxes;
  {
    TFRMOpenAITranslation window(Settings(server.BaseURL()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Each key click reaches the client at once, before anything is written to disk.
    QTest::keyClicks(window.txtAPIKey, "sk-window-test");
    EXPECT_EQ(window.OpenAI().OpenAIOptions().ApiKey(), "sk-window-test");
    window.cboAudioFiles->setFocus();
    // Key_Down on the non-editable list moves from index 0 to 1.
    QTest::keyClick(window.cboAudioFiles, Qt::Key_Down);
    EXPECT_EQ(window.cboAudioFiles->currentText(), "spanish.mp3");

    QTest::mouseClick(window.btnTranslateFromAudio, Qt::LeftButton);
    // While a command runs, both command buttons are disabled and Cancel is enabled. The translate
    // button coming back enabled is what the wait below uses as "finished".
    EXPECT_FALSE(window.btnTranslateFromAudio->isEnabled());
    EXPECT_FALSE(window.btnTranslateFromVoice->isEnabled());
    EXPECT_TRUE(window.btnCancel->isEnabled());
    EXPECT_EQ(window.lblStatus->text(), "Translating…");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.btnTranslateFromAudio->isEnabled(); }, 60000));
    // The server's answer replaces the log, and the status line is cleared.
    EXPECT_EQ(window.memoLog->toPlainText(), "string");
    EXPECT_EQ(window.lblStatus->text(), "");

    // Text typed into the log by hand is replaced by the next result, like any earlier content.
    window.memoLog->setPlainText("typed over by the user");
    QTest::mouseClick(window.btnTranslateFromVoice, Qt::LeftButton);
    // Recording starts with the 10 s countdown that RecordingStatus(10000) gives.
    EXPECT_EQ(window.lblStatus->text(), "Recording… 10 s left");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.btnTranslateFromVoice->isEnabled(); }, 60000));
    EXPECT_EQ(window.memoLog->toPlainText(), "string");
    // The recording is written under TMPDIR, which SetUp points at FDir.
    EXPECT_TRUE(fs::exists(FDir / "qorTranslation.wav"));
  }
  // The window was destroyed at the end of the block above, which wrote the key file read below.
  // gtest evaluates the streamed Texts[0] only when the expectation fails, that is only when Texts
  // is not empty.
  EXPECT_TRUE(boxes.Texts.empty()) << boxes.Texts[0];
  EXPECT_EQ(ReadAll(FDir / "openai-translation.ini"), "[OPENAI]\nAPI_KEY=sk-window-test\n");
}

// A sample missing from disk gives one error box naming its path. The log keeps its text and the
// button is enabled again.
TEST_F(Window, AnErrorIsShownInAMessageBoxAndTheWindowGoesOn) {
  TMessageBoxCatcher boxes;
  TFRMOpenAITranslation window(Settings("http://127.0.0.1:9"));
  window.show();
  // The file is removed after the window was built, so the list still offers it at index 2.
  fs::remove(FDir / "italian.mp3");
  window.cboAudioFiles->setCurrentIndex(2);
  window.memoLog->setPlainText("kept");
  QTest::mouseClick(window.btnTranslateFromAudio, Qt::LeftButton);
  // Waits until the catcher has closed the first box.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts.empty(); }, 60000));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find(FDir / "italian.mp3"), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(window.memoLog->toPlainText(), "kept");
  EXPECT_TRUE(window.btnTranslateFromAudio->isEnabled());
}

}  // namespace
}  // namespace qor::test

// QApplication must exist before any test builds a widget. It also removes the arguments Qt knows,
// so gtest parses only what is left.
int main(int argc, char** argv) {
  // Headless unless told otherwise (ctest sets the same).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
