#pragma once

// The main window. Declared once here; its methods are defined in the room of their
// subject: board/ (view and turn flow), setup/ (saved games), net/ (network play),
// lang/ (languages, help, about), app/ (shell, menu wiring, first show).

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QHostAddress>
#include <QtWidgets/QMainWindow>

#include <cstdint>
#include <functional>

#include "board/CellSizes.h"
#include "board/ImageList.h"
#include "board/MoveHistory.h"
#include "game/GameView.h"
#include "game/Levels.h"
#include "platform/FileDialog.h"
#include "ui_Unit1.h"

class ComputerAnswer;
class HintSearch;
class QPainter;
class QRect;
class TNMMsg;
class TNMMSGServ;

// 1 = the options dialog was opened for the running game, 0 = for a new game.
extern std::uint8_t OptionsOnly;

class TForm1 : public QMainWindow, public Ui_TForm1, public GameView {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- app/: shell, menu wiring, first show, the game replaced -----------------
  void Formshow();
  void N2Click(QObject* Sender);
  void N7Click();
  void FormActivate();
  // What comes with a game that replaces the one in progress, besides the game. A
  // load, the game of the start, a new game and a game taken over from the network
  // all come through ReplaceGame, and differ only in these.
  struct GameChange {
    // A network game: one that is on ends, with the disconnect notice, before the
    // game is replaced (a load, a new game); it goes on with a game taken over from
    // the partner; at the start none is on yet.
    enum class Network { End, GoesOn, NotYet };
    Network network = Network::End;
    // The file the game belongs to from now on; empty: none.
    QString file = {};
    // The folder both file dialogs open in from now on; empty: the one they had.
    QString folder = {};
    // Whether every caption takes the language of the game, which a saved game
    // carries; a new game and a game taken over keep the language of this copy.
    bool ownLanguage = false;
  };
  // Replaces the game in progress: the network game as `how` says; `put` puts the
  // new game into GameRecord (when it throws, nothing else has changed and nothing
  // more happens); the computer's answer under way is cancelled, so that nothing of
  // the old game's search is played into the new one; the mark grids come to rest
  // for the new field; the game's file, the folder and the captions as `how` says;
  // the board shows the game; the hint, the last move's mark and the history of the
  // moves start afresh, and a field larger than the board area opens with its
  // centre, where the starting lands stand, in view.
  void ReplaceGame(const GameChange& how, const std::function<void()>& put);
  // The window caption: the application title, then " - " and the name of the
  // game's file (without its folder) when it has one.
  void ShowCaption();
  // The first move or command: the default game of a first start no longer follows
  // the board area, nor a large game's centre the window's growth.
  void endDefaultGameFit();

  // ---- board/: the view ---------------------------------------------------------
  void DrawGrid1DrawCell(QPainter& canvas, int ACol, int ARow, const QRect& Rect);
  // The same picture as pixels at a device pixel ratio, which the grid copies as
  // they are where the ratio allows.
  const QImage& DrawGrid1CellImage(int ACol, int ARow, qreal dpr);
  void repnt();
  void repnls();
  int optcols(bool large) const;
  int optrows(bool large) const;
  // What the player sees of the play beyond the pictures, the view's alone (the rules
  // and the record know nothing of it): the land of the last move, marked until the
  // next move while "Mark the last move" is checked, and the land of a hint, marked
  // until the next move. {0, 0} is none.
  Land LastMove;
  Land HintLand;
  void SetLastMove(const Land& land);
  void SetHint(const Land& land);
  void Markthelastmove1Click();

  // ---- board/: input and turn flow ----------------------------------------------
  void StringGrid1MouseDown(Qt::MouseButton Button, int X, int Y);
  void StringGrid1KeyPress(char Key);
  void DrawGrid1Click();
  // The rules, played on this window.
  void hod(int c, int r);
  void poisk();
  // The computer's answer to the move just played, at the level chosen last; false
  // when a stronger level's search was cancelled or the game changed meanwhile.
  bool ComputerMove(int& c, int& r);
  // The stronger levels' search on its worker thread; a new game or a load cancel
  // it, a save or the close finish it (PlayAnswerUnderWay).
  ComputerAnswer* Thinking = nullptr;
  // A file written while the computer thinks must not hold the computer's side to
  // move: lets the answer under way finish (the busy pointer over the board, the
  // level's own bound of work) and plays it. Every save and the close call it first.
  void PlayAnswerUnderWay();

  // Undo and Redo at one computer: one step back or forward, a move at one computer,
  // the person's move with the computer's answer against it. The history holds the
  // moves since the game was started, loaded or received in this run.
  void Undo1Click();
  void Redo1Click();
  bool CanUndo() const;
  bool CanRedo() const;
  // Takes the last move back as Undo does, with nothing of it left for Redo: a move
  // of this copy's own whose message did not reach the partner.
  void TakeBackLastMove();
  MoveHistory History;
  // The hint: the land "Strong" would choose for the side to move, marked, not played.
  void Hint1Click();
  bool CanHint() const;
  HintSearch* Hinting = nullptr;
  // The game menu's items follow the game: enabled when they may be used, the mark's
  // item checked as set. Runs when the menu opens and before every shortcut.
  void N1Click();

  // What the rules tell the screen.
  void RepaintColumn(int c, const columns::Column& rows) override;
  void CaptureColumn(int c, const columns::Column& lands, const columns::Column (&around)[4], bool beep) override;
  void RepaintCell(int c, int r) override;
  void RefreshPanels() override;
  void Beep() override;
  void ShowWinner(std::uint8_t winner) override;

  // ---- setup/: saved games ------------------------------------------------------
  void ReadGameFile(const QString& path);
  void WriteGameFile(const QString& path);
  bool CheckFS();
  void N3Click();
  // Load's steps once the file is chosen: the game read from the file replaces the
  // one in progress, with its file and its language.
  void LoadGame(const QString& path);
  // A saved game that a later copy of the program, started with it, handed over:
  // the window comes to the front and opens it as Load does (the save question
  // first), as soon as no dialog or box stands in front of the window.
  void GameHandedOver(const QString& path, const QByteArray& activationToken);
  void N4Click();
  void N5Click();
  void FormCloseQuery(bool& CanClose);
  // The question of a close whose default game could not be written: true when the
  // player closes all the same.
  bool CloseWithoutDefaultGame(const QString& error, const QString& path);
  // The start-up loads of the first show: the file named on the command line, else
  // the default file. True when one of them installed a game.
  bool LoadStartupGame();
  // Where the default game is kept: the file, and its folder.
  QString DefaultGamePath() const;
  QString DefaultGameFolder() const;
  // The end of the program without a question, at a signal or when the session
  // ends: an answer of the computer under way is played first and a send under way
  // ends first (a hand-over reply is cancelled); then the close runs with no
  // question and no box (the network game ended with its notice, the game kept in
  // the default file, whether or not that can be written), and `then` ends the program.
  void EndWithoutQuestions(std::function<void()> then);
  // Set for good once such an end has begun: the close, the save question and the
  // disconnect notice ask nothing and show nothing.
  bool NoQuestions = false;
  // The file the game belongs to, and all that shows it: the save dialog's file
  // name (empty: the game has no file), the window caption (ShowCaption) and, when
  // a folder is given, the folder both file dialogs open in.
  void SetGameFile(const QString& path, const QString& folder = QString());

  // ---- net/: network play -------------------------------------------------------
  void N8Click();
  void N9Click();
  void N10Click();
  void N17Click();
  void gethod();
  void disconn();
  void mesdisc();
  void NMMSGServ1MSG1(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source);
  void NMMSGServ1MSG2(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source);
  void NMMSGServ1MSG3(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source);
  void NMMSGServ1MSG4(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source);
  void NMMSGServ1MSG5(QObject* Sender, const QByteArray& sFrom, const QByteArray& sMsg, const QHostAddress& source);
  void NMMSGServ1ClientContact(QObject* Sender);
  // The move just played here, sent to the partner (turn flow, network game).
  void SendMove(int c, int r);

  // ---- lang/: languages, help, about --------------------------------------------
  void setlng();
  void Russian1Click();
  void English1Click();
  void Language1Click();
  void N12Click();
  void HelpEnglish1Click();
  void N14Click();

  // ---- components that are not widgets -------------------------------------------
  TImageList ImageList1{LargeCell};  // the pictures of large cells
  TImageList ImageList2{SmallCell};  // the pictures of small cells
  TFileDialog SaveDialog1{TFileDialog::Save};
  TFileDialog OpenDialog1{TFileDialog::Open};
  TNMMsg* NMMsg1 = nullptr;
  TNMMSGServ* NMMSGServ1 = nullptr;

  // Network play state.
  QByteArray RemoteHost;
  QHostAddress PartnerAddress;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void wireMenu();
  bool shown_ = false;
  // The move being played: its land until what it changed has been kept and marked.
  Land moveUnderWay_;
  bool answerUnderWay_ = false;
  void moveDone();
  void endHint();
  // A large game opened at its centre keeps it there while the board area grows.
  QElapsedTimer keepCentred_;
  void keepCentre();
  // Undo and Redo: the screen after a step of the history.
  void historyStepped(const MoveHistory::Place& follow);
  // The turn flow and the view's marks with a game that replaced the last one: no
  // hint, no mark of a last move, no history, and a large field at its centre.
  void turnFlowAfresh();
  // The default game of a first start is sized to the board area once the window
  // has reached its maximised size; a move or a command ends the fitting.
  bool fitDefaultGame_ = false;
  void fitDefaultGame();
  // The saved game handed over last and not yet opened.
  QString handedGame_;
  bool handedGameScheduled_ = false;
  void openHandedGame();
};

extern TForm1* Form1;
