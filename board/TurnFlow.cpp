// The turn flow: a press or key on the board becomes a move at the grid's current
// cell, followed by the partner's turn in a network game or the computer's answer.
// Every move, the player's, the computer's and the partner's, is played by `hod`
// below, and what the rules tell the screen while it plays follows it.

#include <QtWidgets/QApplication>

#include "app/Unit1.h"
#include "board/ComputerAnswer.h"
#include "game/GameRecord.h"
#include "game/Rules.h"
#include "game/Search.h"
#include "lang/Texts.h"
#include "net/Transport.h"
#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/MessageBox.h"
#include "setup/Settings.h"

void TForm1::StringGrid1MouseDown(Qt::MouseButton Button) {
  if (Button != Qt::LeftButton) return;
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
    if (ComputerMove(answerCol, answerRow)) hod(answerCol, answerRow);
  }
}

bool TForm1::ComputerMove(int& c, int& r) {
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
  ::hod(*this, c, r);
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

void TForm1::ShowWinner(std::uint8_t winner) { MessageBox(WinnerText(winner), MB_OK | MB_ICONINFORMATION); }
