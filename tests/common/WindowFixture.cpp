/*
 * Sets up the program's global state and windows for one GUI test and takes them down afterwards.
 * The constructor resets the game, points the folders and settings at the test's directories,
 * installs the answerers and only then creates the windows. The answerers read queues in the
 * fixture, so a test fills these before it triggers a dialog.
 */
#include "WindowFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "app/Unit1.h"
#include "app/Windows.h"
#include "game/GameRecord.h"
#include "lang/Texts.h"
#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "res/ResAnchor.h"
#include "setup/Settings.h"

// dir_ is declared ahead of config_, so the temporary folder exists when the default path is built
// from it.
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
    // Only the low four bits choose the fallback, so other flag bits, such as an icon, don't
    // change it.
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
  CreateWindows();
  if (show) showMain();
}

void WindowFixture::showMain() {
  Form1->resize(1024, 700);
  Form1->show();
  QTest::qWait(10);
}

void WindowFixture::closeWindowsLeftOpen() {
  QStringList open;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == Form1 || !w->isVisible() || w->windowType() == Qt::ToolTip) continue;
    open << QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
                                                   w->objectName());
    // Closed after its title and names are noted, since closing may delete the widget.
    w->close();
  }
  if (!open.isEmpty())
    QTest::qFail(qPrintable(QStringLiteral("windows left open: ") + open.join(QStringLiteral(", "))), __FILE__, __LINE__);
}

WindowFixture::~WindowFixture() {
  // Comes before DestroyWindows, while Form1 can still be told apart from the leftovers.
  closeWindowsLeftOpen();
  DestroyWindows();
  // Both answerers captured this, so they are dropped before the queues they read are destroyed.
  SetMessageBoxAnswerer({});
  TFileDialog::SetAnswerer({});
  Application::SetProgramFolder(QString());
  Application::SetArguments({});
  UseQtTexts(false);
}

QString WindowFixture::programFolder() const { return dir_->path() + QLatin1Char('/'); }
