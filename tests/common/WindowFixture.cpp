#include "WindowFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include "app/Unit1.h"
#include "game/GameRecord.h"
#include "lang/Unit3.h"
#include "net/Unit5.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "res/ResAnchor.h"
#include "setup/Settings.h"
#include "setup/Unit2.h"

WindowFixture::WindowFixture(bool show, const QStringList& arguments, const QString& config)
    : dir_(new QTemporaryDir), config_(config.isEmpty() ? dir_->path() + QStringLiteral("/config") : config) {
  static bool resources = false;
  if (!resources) {
    InitResources();
    resources = true;
  }
  resetGameState();
  OptionsOnly = 0;
  Application::SetProgramFolder(programFolder());
  Application::SetTitle(QStringLiteral("Orvandel"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_));
  Settings::Load();
  SetMessageBoxAnswerer([this](const QString& text, const QString& caption, unsigned flags) {
    boxes.push_back({text, caption, flags});
    if (!answers.empty()) {
      const int a = answers.front();
      answers.pop_front();
      return a;
    }
    return (flags & 0x0F) == MB_YESNOCANCEL ? int(IDCANCEL) : int(IDOK);
  });
  TFileDialog::SetAnswerer([this](const TFileDialog&) {
    if (fileChoices.empty()) return QString();
    const QString p = fileChoices.front();
    fileChoices.pop_front();
    return p;
  });
  // The first show reads the command line: the program's path, then the arguments.
  Application::SetArguments(arguments.isEmpty() ? QStringList() : QStringList{programFolder() + QStringLiteral("orvandel")} + arguments);
  Form1 = new TForm1;
  Form2 = new TForm2(Form1);
  AboutBox = new TAboutBox(Form1);
  Form5 = new TForm5(Form1);
  Form6 = new TForm6(Form1);
  if (show) showMain();
}

void WindowFixture::showMain() {
  Form1->resize(1024, 700);
  Form1->show();
  QTest::qWait(10);
}

WindowFixture::~WindowFixture() {
  delete Form1;  // owns the dialogs
  Form1 = nullptr;
  Form2 = nullptr;
  AboutBox = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  SetMessageBoxAnswerer({});
  TFileDialog::SetAnswerer({});
  Application::SetProgramFolder(QString());
  Application::SetArguments({});
}

QString WindowFixture::programFolder() const { return dir_->path() + QLatin1Char('/'); }
