#include <QtWidgets/QApplication>

#include "app/Unit1.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/SingleCopy.h"
#include "res/ResAnchor.h"
#include "setup/Settings.h"
#include "setup/Unit2.h"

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
  Form1 = new TForm1;
  Form2 = new TForm2(Form1);
  AboutBox = new TAboutBox(Form1);
  Form5 = new TForm5(Form1);
  Form6 = new TForm6(Form1);
  Form1->showMaximized();
  const int rc = app.exec();
  delete Form1;
  return rc;
}
