#include <QtWidgets/QApplication>

#include "app/Unit1.h"
#include "app/Windows.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/SingleCopy.h"
#include "res/ResAnchor.h"
#include "setup/Settings.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvandel"));
  QApplication::setDesktopFileName(QStringLiteral("orvandel"));
  InitResources();
  Application::SetTitle(QStringLiteral("Orvandel"));

  if (!SingleCopy::Acquire(QStringLiteral("MYPROGRAM_CHECKEXIST"))) {
    MessageBoxCaption(QStringLiteral("Program running"), Application::Title() + QStringLiteral(" - Error"),
                      MB_OK | MB_ICONERROR);
    return 0;
  }

  Application::SetHintHidePause(10000);
  Settings::Load();
  CreateWindows();
  Form1->showMaximized();
  const int rc = app.exec();
  DestroyWindows();
  return rc;
}
