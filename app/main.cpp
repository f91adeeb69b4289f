#include <QtCore/QFileInfo>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>

#include "app/Unit1.h"
#include "app/Windows.h"
#include "platform/Application.h"
#include "platform/EndSignals.h"
#include "platform/MessageBox.h"
#include "platform/SingleCopy.h"
#include "res/ResAnchor.h"
#include "setup/Settings.h"

namespace {

const QString SingleCopyEvent = QStringLiteral("MYPROGRAM_CHECKEXIST");

// A first argument that names an existing file is a saved game to open.
QString savedGameArgument() {
  const QString path = Application::Arguments().value(1);
  const QFileInfo fi(path);
  return !path.isEmpty() && fi.exists() && !fi.isDir() ? path : QString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orvandel"));
  QApplication::setDesktopFileName(QStringLiteral("orvandel"));
  InitResources();
  Application::SetTitle(QStringLiteral("Orvandel"));

  if (!SingleCopy::Acquire(SingleCopyEvent)) {
    // A copy started with a saved game hands it to the copy that runs, which opens
    // it; without one, or when the running copy does not take it, the refusal.
    const QString game = savedGameArgument();
    if (!game.isEmpty() && SingleCopy::HandOver(SingleCopyEvent, game, qgetenv("XDG_ACTIVATION_TOKEN"))) return 0;
    MessageBoxCaption(QStringLiteral("Program running"), Application::Title() + QStringLiteral(" - Error"),
                      MB_OK | MB_ICONERROR);
    return 0;
  }

  Application::SetHintHidePause(10000);
  Settings::Load();
  CreateWindows();
  SingleCopy::FileReceiver handedGames(SingleCopyEvent);
  QObject::connect(&handedGames, &SingleCopy::FileReceiver::Received, Form1,
                   [](const QString& path, const QByteArray& token) { Form1->GameHandedOver(path, token); });
  Form1->showMaximized();

  // A logout, a shutdown, a closed terminal or Ctrl+C, and the session manager's
  // request to save: the game is kept as at a close, with no question, and the
  // program ends. (A signal during the start still ends it at once: the game it
  // would keep has just been read.)
  EndSignals ends;
  int endedBy = 0;
  QObject::connect(&ends, &EndSignals::Requested, Form1, [&endedBy](int signal) {
    if (endedBy == 0) endedBy = signal;
    Form1->EndWithoutQuestions([] { QCoreApplication::exit(0); });
  });
  for (auto request : {&QGuiApplication::commitDataRequest, &QGuiApplication::saveStateRequest})
    QObject::connect(&app, request, Form1,
                     [](QSessionManager&) { Form1->EndWithoutQuestions([] { QCoreApplication::exit(0); }); });

  const int rc = app.exec();
  DestroyWindows();
  if (endedBy != 0) EndSignals::EndAsSignalled(endedBy);
  return rc;
}
