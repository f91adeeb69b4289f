// Saved games: the game file of one record, Load, Save, Save as, the save question
// before a game is replaced, the default game written at every close, and the
// loads of the first show.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>

#include <cstdio>
#include <unistd.h>

#include "app/Unit1.h"
#include "board/ComputerAnswer.h"
#include "game/GameRecord.h"
#include "lang/Language.h"
#include "net/Transport.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/GameFile.h"
#include "platform/SavedGame.h"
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

// Where the default game is kept: next to the program, or, for an installed program
// and whenever the user may not write there, in the user's data folder of the
// program (an installed program writes nothing into the system's folders, also
// when run by root).
QString defaultGameFolder() {
  const QString program = Application::ProgramFolder();
  if (Application::InstalledDataFolder().isEmpty() && folderWritable(program)) return program;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return data.isEmpty() ? program : data + QLatin1Char('/');
}

bool isExistingFile(const QString& path) {
  const QFileInfo fi(path);
  return !path.isEmpty() && fi.exists() && !fi.isDir();
}

}  // namespace

QString TForm1::DefaultGamePath() const { return defaultGameFolder() + DefaultGameName; }

QString TForm1::DefaultGameFolder() const { return QDir::cleanPath(defaultGameFolder()); }

void TForm1::SetGameFile(const QString& path, const QString& folder) {
  SaveDialog1.FileName = path;
  if (!folder.isEmpty()) OpenDialog1.InitialDir = SaveDialog1.InitialDir = folder;
  ShowCaption();
}

void TForm1::ReadGameFile(const QString& path) { ReadGameRecord(GameFile, path, GameRecord); }

void TForm1::WriteGameFile(const QString& path) { WriteGameRecord(GameFile, path, GameRecord); }

bool TForm1::CheckFS() {
  const QString& file = SaveDialog1.FileName;
  if (file.isEmpty() || NoQuestions) return true;
  PlayAnswerUnderWay();  // the file written on Yes holds the player's side to move
  const QString question = Language::Pick("Сохранить %1 ?", "Save %1 ?");
  switch (MessageBox(question.arg(QFileInfo(file).fileName()), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: WriteGameFile(file); return true;
    case IDNO: return true;
    default: return false;
  }
}

void TForm1::N3Click() {
  if (!CheckFS()) return;
  if (!OpenDialog1.Execute(this)) return;
  LoadGame(OpenDialog1.FileName);
}

void TForm1::LoadGame(const QString& path) {
  ReplaceGame({.network = GameChange::Network::End, .file = path, .folder = folderOf(path), .ownLanguage = true},
              [&] { ReadGameFile(path); });
}

void TForm1::N4Click() {
  PlayAnswerUnderWay();
  if (SaveDialog1.FileName.isEmpty()) {
    N5Click();
    return;
  }
  WriteGameFile(SaveDialog1.FileName);
}

void TForm1::N5Click() {
  PlayAnswerUnderWay();
  if (!SaveDialog1.Execute(this)) return;
  // The name chosen is the game's file name from now on, also when the write fails.
  const QString path = SaveDialog1.FileName;
  WriteGameFile(path);
  SetGameFile(path, folderOf(path));
}

void TForm1::FormCloseQuery(bool& CanClose) {
  CanClose = false;
  // The default game, and the game's own file on Yes, hold the player's side to move.
  PlayAnswerUnderWay();
  if (!CheckFS()) return;  // asks nothing in an end without questions
  if (NetActive != 0) disconn();
  const QString path = DefaultGamePath();
  QDir().mkpath(folderOf(path));
  try {
    WriteGameFile(path);
  } catch (const Exception& e) {
    // The default game cannot be kept: the player decides whether to close all the
    // same, so that no file the program cannot write ever keeps it from ending.
    CanClose = CloseWithoutDefaultGame(e.Message, path);
    return;
  }
  CanClose = true;
}

bool TForm1::CloseWithoutDefaultGame(const QString& error, const QString& path) {
  const QString where = QFileInfo(path).absoluteFilePath();
  if (NoQuestions) {
    // No one is asked: a terminal, if any, is told.
    std::fprintf(stderr, "orvandel: the game could not be kept in %s: %s\n", qPrintable(where), qPrintable(error));
    return true;
  }
  const QString text = error + QStringLiteral(".\n\n") +
                       Language::Pick("Не удалось сохранить игру в %1.\nВсё равно закрыть?",
                                      "The game could not be kept in %1.\nClose anyway?")
                           .arg(where);
  return MessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

namespace {

// Ends the program once nothing is under way: the computer's answer is played by
// the turn flow that waits for it, a wait for the partner ends as "Disconnect" ends
// it (with the disconnect notice while a move was awaited), and a send ends within
// its bounds (one the user may end, a hand-over reply, is cancelled).
void endWhenIdle(TForm1* form, std::function<void()> then) {
  const bool waiting = Form6 && Form6->isVisible();
  if (waiting) Form6->reject();
  const bool sending = form->NMMsg1 && form->NMMsg1->Sending();
  if (sending && form->NMMsg1->SendingWithInput()) form->NMMsg1->CancelSend();
  if (waiting || sending || (form->Thinking && form->Thinking->Running())) {
    QTimer::singleShot(20, form, [form, then] { endWhenIdle(form, then); });
    return;
  }
  bool CanClose = false;
  try {
    form->FormCloseQuery(CanClose);
  } catch (const Exception& e) {
    std::fprintf(stderr, "orvandel: %s\n", qPrintable(e.Message));
  }
  then();
}

}  // namespace

void TForm1::EndWithoutQuestions(std::function<void()> then) {
  if (NoQuestions) return;  // an end is under way
  NoQuestions = true;
  endWhenIdle(this, std::move(then));
}

bool TForm1::LoadStartupGame() {
  // A game that fails to load was shown as an error and counts as not there.
  const auto load = [this](const QString& path, const GameChange& how) {
    return isExistingFile(path) && Guarded([&] { ReplaceGame(how, [&] { ReadGameFile(path); }); });
  };
  // A saved game named on the command line, exactly as typed.
  const QString argument = Application::Arguments().value(1);
  const GameChange named{.network = GameChange::Network::NotYet, .file = argument, .folder = folderOf(argument),
                         .ownLanguage = true};
  if (load(argument, named)) return true;
  // Else the game the last run left, which has no file of its own.
  QDir().mkpath(defaultGameFolder());
  const GameChange left{.network = GameChange::Network::NotYet, .folder = DefaultGameFolder(), .ownLanguage = true};
  return load(DefaultGamePath(), left);
}
