// Saved games: the game file of one record, Load, Save, Save as, the save question
// before a game is replaced, the default game written at every close, and the
// loads of the first show.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/Unit1.h"
#include "board/ComputerAnswer.h"
#include "game/GameRecord.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/GameFile.h"
#include "platform/Guard.h"
#include "platform/MessageBox.h"

namespace {

// The one file through which every load and every save goes.
TGameFile GameFile;

const QString DefaultGameName = QStringLiteral("DEFAULT.ORV");

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

bool folderWritable(const QString& folder) {
  return ::euidaccess(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// Where the default game is kept: next to the program, or, when the user may not
// write there (an installed program), in the user's data folder of the program.
QString defaultGameFolder() {
  const QString program = Application::ProgramFolder();
  if (folderWritable(program)) return program;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return data.isEmpty() ? program : data + QLatin1Char('/');
}

bool isExistingFile(const QString& path) {
  const QFileInfo fi(path);
  return !path.isEmpty() && fi.exists() && !fi.isDir();
}

}  // namespace

QString TForm1::DefaultGamePath() const { return defaultGameFolder() + DefaultGameName; }

void TForm1::ReadGameFile(const QString& path) {
  // The record is installed only when it is whole and holds a sound position, so a
  // failed load leaves the game as it was.
  auto record = std::make_unique<TGameRecord>();
  GameFile.Assign(path);
  GameFile.Reset();
  try {
    GameFile.Read(record.get(), sizeof(TGameRecord));
  } catch (...) {
    GameFile.CloseQuietly();
    throw;
  }
  GameFile.Close();
  const std::string fault = CheckRecord(*record);
  if (!fault.empty())
    throw Exception(QStringLiteral("The file is not a saved game of Orvandel (%1)").arg(QString::fromStdString(fault)));
  std::memcpy(&GameRecord, record.get(), sizeof(TGameRecord));
}

void TForm1::WriteGameFile(const QString& path) {
  GameFile.Assign(path);
  GameFile.Rewrite();
  try {
    GameFile.Write(&GameRecord, sizeof(TGameRecord));
  } catch (...) {
    GameFile.CloseQuietly();
    throw;
  }
  GameFile.Close();
}

bool TForm1::CheckFS() {
  const QString& file = SaveDialog1.FileName;
  if (file.isEmpty()) return true;
  const QString question = GameRecord.RussianUI != 0 ? QStringLiteral("Сохранить %1 ?") : QStringLiteral("Save %1 ?");
  switch (MessageBox(question.arg(QFileInfo(file).fileName()), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: WriteGameFile(file); return true;
    case IDNO: return true;
    default: return false;
  }
}

void TForm1::N3Click() {
  endDefaultGameFit();
  if (!CheckFS()) return;
  if (!OpenDialog1.Execute(this)) return;
  if (NetActive != 0) disconn();
  const QString path = OpenDialog1.FileName;
  ReadGameFile(path);
  Thinking->Cancel();  // nothing of the old game's search is played into this one
  setring();
  resmarks();
  SaveDialog1.FileName = path;
  OpenDialog1.InitialDir = SaveDialog1.InitialDir = folderOf(path);
  setWindowTitle(QStringLiteral("%1 - %2").arg(Application::Title(), QFileInfo(path).fileName()));
  setlng();
  repnt();
}

void TForm1::N4Click() {
  endDefaultGameFit();
  if (SaveDialog1.FileName.isEmpty()) {
    N5Click();
    return;
  }
  WriteGameFile(SaveDialog1.FileName);
}

void TForm1::N5Click() {
  endDefaultGameFit();
  if (!SaveDialog1.Execute(this)) return;
  const QString path = SaveDialog1.FileName;
  WriteGameFile(path);
  OpenDialog1.InitialDir = SaveDialog1.InitialDir = folderOf(path);
  setWindowTitle(QStringLiteral("%1 - %2").arg(Application::Title(), QFileInfo(path).fileName()));
}

void TForm1::FormCloseQuery(bool& CanClose) {
  CanClose = false;
  if (!CheckFS()) return;
  if (NetActive != 0) disconn();
  const QString path = DefaultGamePath();
  QDir().mkpath(folderOf(path));
  WriteGameFile(path);
  CanClose = true;
}

bool TForm1::LoadStartupGame() {
  // A saved game named on the command line, exactly as typed.
  const QString argument = Application::Arguments().value(1);
  if (isExistingFile(argument) && Guarded([&] { ReadGameFile(argument); })) {
    OpenDialog1.InitialDir = SaveDialog1.InitialDir = folderOf(argument);
    SaveDialog1.FileName = argument;
    setring();
    setWindowTitle(QStringLiteral("%1 - %2").arg(Application::Title(), QFileInfo(argument).fileName()));
    return true;
  }
  // Else the game the last run left; a file that fails to load was shown as an
  // error and counts as not there.
  const QString folder = defaultGameFolder();
  QDir().mkpath(folder);
  OpenDialog1.InitialDir = SaveDialog1.InitialDir = QDir::cleanPath(folder);
  const QString path = folder + DefaultGameName;
  if (isExistingFile(path) && Guarded([&] { ReadGameFile(path); })) {
    setring();
    return true;
  }
  return false;
}
