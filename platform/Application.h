#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

// The application object's few settings that the program reads everywhere.
namespace Application {

// The product name in the current language; the caption of every message box.
QString Title();
void SetTitle(const QString& title);

// The program's folder: the folder part of the executable's own path, with its
// trailing separator.
QString ProgramFolder();
// Tests may put the program in another folder.
void SetProgramFolder(const QString& folderWithSeparator);

// The data folder of an installed program, with its trailing separator: for a
// program in <prefix>/bin or <prefix>/games (Debian's folder for games),
// <prefix>/share/orvandel/ when that folder exists. Empty for a program that runs
// from a folder of its own (a build tree, an unpacked copy).
QString InstalledDataFolder();

// The program's command line, the program's own path first. Tests may set another.
QStringList Arguments();
void SetArguments(const QStringList& args);

// The main window, owner of the message boxes.
QWidget* MainWindow();
void SetMainWindow(QWidget* w);

// Moves a dialog to the centre of the screen that its owner window is on.
void CentreOnScreen(QWidget* dialog);

// Minimises the whole program: the main window and every dialog in front of it.
void Minimize();

// The hint hide pause in milliseconds.
int HintHidePause();
void SetHintHidePause(int ms);

}  // namespace Application

// Returns the taskbar button of the program to normal (invert false) or highlights
// it once (invert true), as the platform's flash-window call does. The window
// system itself ends the highlight when the window is activated.
void FlashWindow(bool invert);
