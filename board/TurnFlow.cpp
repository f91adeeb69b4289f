// The turn flow: a press or key on the board becomes a move at the grid's current
// cell, followed by the partner's turn in a network game or the computer's answer.
// Every move, the player's, the computer's and the partner's, is played by `hod`
// below, and what the rules tell the screen while it plays follows it; each is kept
// in the history behind Undo and Redo, marked as the last move, and brought into
// view when it was played elsewhere than at the current cell.

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "app/Unit1.h"
#include "board/ComputerAnswer.h"
#include "board/Hint.h"
#include "game/GameRecord.h"
#include "game/Rules.h"
#include "game/Search.h"
#include "lang/Texts.h"
#include "net/Transport.h"
#include "net/Unit6.h"
#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/MessageBox.h"
#include "setup/Settings.h"

void TForm1::StringGrid1MouseDown(Qt::MouseButton Button, int X, int Y) {
  if (Button != Qt::LeftButton) return;
  // A press on the aqua ground beside or below the field plays nothing.
  int col = 0, row = 0;
  if (!StringGrid1->CellAt(QPoint(X, Y), col, row)) return;
  DrawGrid1Click();
}

void TForm1::StringGrid1KeyPress(char Key) {
  switch (Key) {
    case ' ':
    case '\r': DrawGrid1Click(); break;
    case 27: Application::Minimize(); break;
    default: break;
  }
}

void TForm1::DrawGrid1Click() {
  // A press or key that arrives while a move is being sent, or while the computer
  // thinks of its answer, is not acted on: no second move may start before the
  // first one has gone or been answered.
  if (NMMsg1 && NMMsg1->Sending()) return;
  if (Thinking && Thinking->Running()) return;
  const int c = StringGrid1->Col() + 1;
  const int r = StringGrid1->Row() + 1;
  if (GameRecord.Cells[c][r] != FreeLand) return;

  const bool network = NetActive == 1;
  hod(c, r);

  if (network) {
    SendMove(c, r);
    if (GameRecord.FreeLands != 0) gethod();
    return;
  }

  if (GameRecord.FreeLands != 0 && GameRecord.GameType == 1) {
    int answerCol = 0, answerRow = 0;
    N1Click();  // no Undo, Redo or hint while the computer thinks
    if (ComputerMove(answerCol, answerRow)) hod(answerCol, answerRow);
    N1Click();
  }
}

bool TForm1::ComputerMove(int& c, int& r) {
  endHint();  // the searches share their work space: no hint thinks meanwhile
  const Level level = Settings::ComputerLevel();
  if (level == Level::VeryVeryEasy) {
    poisk();
    resmarks();
    GameRecord.BlueToMove ^= 1;
    c = BestCol;
    r = BestRow;
    return true;
  }
  Land answer;
  if (!Thinking->Think(level, answer)) return false;
  c = answer.col;
  r = answer.row;
  return true;
}

void TForm1::poisk() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ::poisk();
  QApplication::restoreOverrideCursor();
}

// ---- the move: the rules played on this window, and what they tell the screen ----

void TForm1::hod(int c, int r) {
  endDefaultGameFit();
  endHint();  // the hint's mark goes with the next move
  // Against the computer its answer joins the person's move: Undo takes both back.
  answerUnderWay_ = GameRecord.GameType == 1 && GameRecord.BlueToMove == 0;
  History.BeginMove(GameRecord);
  moveUnderWay_ = {c, r};
  ::hod(*this, c, r);
  moveDone();
}

// The move is kept in the history, marked, and brought into view when it was played
// elsewhere than at the current cell (the computer's answer, the partner's move).
// Runs before the winner's message too, so that the box shows the final move marked.
void TForm1::moveDone() {
  if (moveUnderWay_ == Land{}) return;
  const Land land = moveUnderWay_;
  moveUnderWay_ = {};
  History.EndMove(GameRecord, land.col, land.row, !answerUnderWay_);
  SetLastMove(land);
  if (land.col - 1 != StringGrid1->Col() || land.row - 1 != StringGrid1->Row())
    StringGrid1->MakeVisible(land.col - 1, land.row - 1);
  N1Click();
}

// ---- Undo, Redo and the hint ----

void TForm1::N1Click() {
  Undo1->setEnabled(CanUndo());
  Redo1->setEnabled(CanRedo());
  Hint1->setEnabled(CanHint());
  Markthelastmove1->setChecked(Settings::MarkLastMove());
}

bool TForm1::CanUndo() const {
  return NetActive == 0 && Thinking && !Thinking->Running() && History.CanUndo(GameRecord);
}

bool TForm1::CanRedo() const {
  return NetActive == 0 && Thinking && !Thinking->Running() && History.CanRedo(GameRecord);
}

// A land the history changed, and its neighbours, whose walls change with it.
namespace {
void repaintAround(TStringGrid* grid, int c, int r) {
  grid->InvalidateCell(c - 1, r - 1);
  grid->InvalidateCell(c - 2, r - 1);
  grid->InvalidateCell(c, r - 1);
  grid->InvalidateCell(c - 1, r - 2);
  grid->InvalidateCell(c - 1, r);
}
}  // namespace

void TForm1::Undo1Click() {
  if (!CanUndo()) return;
  endHint();
  historyStepped(History.Undo(GameRecord, [this](int c, int r) { repaintAround(StringGrid1, c, r); }));
}

void TForm1::Redo1Click() {
  if (!CanRedo()) return;
  endHint();
  historyStepped(History.Redo(GameRecord, [this](int c, int r) { repaintAround(StringGrid1, c, r); }));
}

void TForm1::TakeBackLastMove() {
  endHint();
  historyStepped(History.Undo(GameRecord, [this](int c, int r) { repaintAround(StringGrid1, c, r); }));
  History.DropUndone();
  N1Click();
}

void TForm1::historyStepped(const MoveHistory::Place& follow) {
  const MoveHistory::Place last = History.LastLand();
  SetLastMove({last.col, last.row});
  repnls();
  if (follow.col > 0) StringGrid1->MakeVisible(follow.col - 1, follow.row - 1);
  N1Click();
}

bool TForm1::CanHint() const {
  // In a network game only the copy that holds the control may ask: the other one
  // waits for its partner.
  const bool waiting = Form6 && Form6->isVisible();
  return GameRecord.FreeLands != 0 && Thinking && Hinting && !Thinking->Running() && !Hinting->Running() && !waiting &&
         !(NMMsg1 && NMMsg1->Sending());
}

void TForm1::Hint1Click() {
  if (!CanHint()) return;
  Hinting->Start([this](const Land& land) {
    if ((Form6 && Form6->isVisible()) || GameRecord.Cells[land.col][land.row] != FreeLand) return;
    SetHint(land);
    StringGrid1->MakeVisible(land.col - 1, land.row - 1);
    N1Click();
  });
  N1Click();
}

void TForm1::endHint() {
  if (Hinting) Hinting->End();
  SetHint({});
}

void TForm1::turnFlowAfresh() {
  endHint();
  History.Clear();
  SetLastMove({});
  // A field larger than the board area opens at its centre, the current cell on
  // blue's first land.
  const int cx = GameRecord.ColCount / 2, cy = GameRecord.RowCount / 2;
  if (StringGrid1->horizontalScrollBar()->maximum() > 0 || StringGrid1->verticalScrollBar()->maximum() > 0) {
    StringGrid1->CentreOn(cx - 1, cy - 1);
    StringGrid1->SetCurrent(cx - 1, cy - 1);
    // The window manager may still be bringing the window to its size: the centre
    // stays in the middle meanwhile (board resizes, at most 2 s, until the first move
    // or command).
    keepCentred_.start();
  } else {
    keepCentred_.invalidate();
  }
  N1Click();
}

void TForm1::keepCentre() {
  if (!keepCentred_.isValid() || keepCentred_.elapsed() > 2000 || History.Done() != 0) return;
  StringGrid1->CentreOn(GameRecord.ColCount / 2 - 1, GameRecord.RowCount / 2 - 1);
}

void TForm1::PlayAnswerUnderWay() {
  Land answer;
  if (Thinking->Finish(answer)) hod(answer.col, answer.row);
}

void TForm1::RepaintCell(int c, int r) { StringGrid1->InvalidateCell(c - 1, r - 1); }

// Field row r is grid row r - 1.
void TForm1::RepaintColumn(int c, const columns::Column& rows) { StringGrid1->InvalidateColumn(c - 1, columns::shiftedUp(rows).w); }

// The same marks as the single requests, a column at a time (the order of marks
// makes no difference to what is painted), and every beep.
void TForm1::CaptureColumn(int c, const columns::Column& lands, const columns::Column (&around)[4], bool beep) {
  using namespace columns;
  StringGrid1->InvalidateColumn(c - 2, shiftedUp(around[0]).w);
  StringGrid1->InvalidateColumn(c - 1, shiftedUp(lands | shiftedUp(around[1]) | shiftedDown(around[3])).w);
  StringGrid1->InvalidateColumn(c, shiftedUp(around[2]).w);
  if (beep)
    for (int n = popcount(lands); n > 0; --n) Beep();
}

void TForm1::RefreshPanels() { repnls(); }

void TForm1::Beep() { MessageBeep(); }

void TForm1::ShowWinner(std::uint8_t winner) {
  moveDone();
  if (NoQuestions) return;  // a close that asks nothing shows no box either
  MessageBox(WinnerText(winner), MB_OK | MB_ICONINFORMATION);
}
