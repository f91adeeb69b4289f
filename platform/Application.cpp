#include "platform/Application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace {
QString g_title = QStringLiteral("Orvandel");
QString g_programFolder;
QWidget* g_mainWindow = nullptr;
QStringList g_arguments;
bool g_argumentsSet = false;
int g_hintHidePause = 5000;
}  // namespace

namespace Application {

QString Title() { return g_title; }
void SetTitle(const QString& title) { g_title = title; }

QString ProgramFolder() {
  if (!g_programFolder.isEmpty()) return g_programFolder;
  QString dir = QCoreApplication::applicationDirPath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}
void SetProgramFolder(const QString& folderWithSeparator) { g_programFolder = folderWithSeparator; }

QString InstalledDataFolder() {
  const QDir program(ProgramFolder());
  if (program.dirName() != QLatin1String("bin") && program.dirName() != QLatin1String("games")) return {};
  const QString data = QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/orvandel")));
  return QFileInfo(data).isDir() ? data + QLatin1Char('/') : QString();
}

QStringList Arguments() { return g_argumentsSet ? g_arguments : QCoreApplication::arguments(); }
void SetArguments(const QStringList& args) {
  g_arguments = args;
  g_argumentsSet = !args.isEmpty();
}

QWidget* MainWindow() { return g_mainWindow; }
void SetMainWindow(QWidget* w) { g_mainWindow = w; }

void CentreOnScreen(QWidget* dialog) {
  const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
  const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The window manager's frame around the dialog: as last seen on the dialog, else
  // as it stands around the owner (a frame is known only once a window has been
  // shown). The frame, not the client area alone, is what stands centred.
  QMargins frame;
  if (const QWindow* w = dialog->windowHandle(); w && !w->frameMargins().isNull())
    frame = w->frameMargins();
  else if (const QWindow* o = owner->windowHandle())
    frame = o->frameMargins();
  QRect outer(QPoint(), dialog->size().grownBy(frame));
  outer.moveCenter(screen->availableGeometry().center());
  // The client area's place, which does not depend on whether the frame is known
  // yet to Qt: the same at every showing.
  dialog->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), dialog->size()));
}

void Minimize() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w == g_mainWindow || w->isModal())) w->showMinimized();
}

int HintHidePause() { return g_hintHidePause; }
void SetHintHidePause(int ms) { g_hintHidePause = ms; }

}  // namespace Application

void FlashWindow(bool invert) {
  // Highlighted until the window is activated: the window system then ends it.
  if (invert && g_mainWindow) QApplication::alert(g_mainWindow, 0);
}
