// Draws the window as it looks after a translation and saves the picture (docs/window.png is
// made with docs/make-screenshot.sh). The key store lives in a temporary folder.

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

#include "app/fOpenAITranslation.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  QTemporaryDir folder;
  qor::TqorTranslationSettings settings;
  settings.ProgramPath = (folder.path() + "/openai-translation").toStdString();
  settings.KeyStorePath = (folder.path() + "/openai-translation.ini").toStdString();
  qor::TFRMOpenAITranslation window(settings);
  window.txtAPIKey->setText(QStringLiteral("sk-0123456789abcdefghijklmnopqrstuvwxyz"));
  window.Controller().ShowResult(
      "Good morning, the weather is very nice today. This afternoon we are going to the park together.");
  window.show();
  for (int i = 0; i < 20; ++i) application.processEvents();
  return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
