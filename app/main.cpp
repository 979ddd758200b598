// The desktop translation tool: one window, closed to end the program.

#include <QApplication>

#include "app/fOpenAITranslation.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  qor::TFRMOpenAITranslation FRMOpenAITranslation;
  FRMOpenAITranslation.setObjectName(QStringLiteral("FRMOpenAITranslation"));
  FRMOpenAITranslation.show();
  return application.exec();
}
