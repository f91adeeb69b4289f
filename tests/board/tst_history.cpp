// Undo and Redo at one computer: every step taken back gives the whole record back
// byte for byte, a file saved after an Undo is the file of before the move, Redo
// replays what was taken back, and the items follow the game.

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>
#include <random>
#include <vector>

#include "MainBoard.h"
#include "board/MoveHistory.h"
#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "setup/Settings.h"

using namespace boardtest;

namespace {

QByteArray recordBytes() { return QByteArray(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord)); }

// A new game built as the options dialog builds it, on the board.
std::unique_ptr<Board> newGame(int cols, int rows, std::uint8_t type, bool large = true) {
  auto b = std::make_unique<Board>(QStringLiteral("....\n....\n....\n...."), large);
  NewGame g;
  g.Cols = cols;
  g.Rows = rows;
  g.GameType = type;
  g.LandsPerSide = 2;
  Form1->ReplaceGame({}, [&] { newpos(g); });
  Board::settle();
  return b;
}

// A free land for a random move: mostly one beside a land already taken, so that the
// walls close and realms are captured.
bool randomLand(std::mt19937& rng, int& c, int& r) {
  const TGameRecord& G = GameRecord;
  if (G.FreeLands == 0) return false;
  for (int tries = 0; tries < 400; ++tries) {
    c = 1 + int(rng() % G.ColCount);
    r = 1 + int(rng() % G.RowCount);
    if (G.Cells[c][r] != FreeLand) continue;
    const bool near = G.Cells[c - 1][r] == BlueLand || G.Cells[c - 1][r] == RedLand || G.Cells[c + 1][r] == BlueLand ||
                      G.Cells[c + 1][r] == RedLand || G.Cells[c][r - 1] == BlueLand || G.Cells[c][r - 1] == RedLand ||
                      G.Cells[c][r + 1] == BlueLand || G.Cells[c][r + 1] == RedLand;
    if (near || rng() % 8 == 0) return true;
  }
  for (c = 1; c <= G.ColCount; ++c)
    for (r = 1; r <= G.RowCount; ++r)
      if (G.Cells[c][r] == FreeLand) return true;
  return false;
}

// Plays a step at (c, r) as a press on the land does.
void play(int c, int r) {
  Form1->StringGrid1->SetCurrent(c - 1, r - 1);
  Form1->DrawGrid1Click();
}

}  // namespace

class TestUndoRedo : public QObject {
  Q_OBJECT
  std::unique_ptr<Board> b;

 private slots:
  void init() { resetGameState(); }
  void cleanup() { b.reset(); }

  // Random games of both kinds, played through the board: taking every step back
  // gives each record back byte for byte, in the file too, and replaying them all
  // gives back the game as it was at the end.
  void randomGames_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("steps");  // at most; the game may end first
    QTest::newRow("two players, 6 x 6, to the end") << 6 << 6 << 0 << 0 << 1 << 100;
    QTest::newRow("two players, 11 x 9, to the end") << 11 << 9 << 0 << 0 << 2 << 200;
    QTest::newRow("two players, 40 x 30, 150 moves") << 40 << 30 << 0 << 0 << 3 << 150;
    QTest::newRow("against very - very easy, 8 x 8, to the end") << 8 << 8 << 1 << int(Level::VeryVeryEasy) << 4 << 100;
    QTest::newRow("against very - very easy, 20 x 14, 80 steps") << 20 << 14 << 1 << int(Level::VeryVeryEasy) << 5 << 80;
    QTest::newRow("against medium, 7 x 6, to the end") << 7 << 6 << 1 << int(Level::Medium) << 6 << 40;
    QTest::newRow("two players, 254 x 254, 40 moves") << 254 << 254 << 0 << 0 << 7 << 40;
  }
  void randomGames() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, type);
    QFETCH(int, level);
    QFETCH(int, seed);
    QFETCH(int, steps);
    b = newGame(cols, rows, std::uint8_t(type), cols < 100);
    Settings::SetComputerLevel(Level(level));
    std::mt19937 rng(seed);
    std::vector<QByteArray> before;  // the record before each step
    int captured = 0;
    for (int k = 0; k < steps; ++k) {
      int c = 0, r = 0;
      if (!randomLand(rng, c, r)) break;
      before.push_back(recordBytes());
      const std::size_t moves = Form1->History.Done();
      play(c, r);
      // Lands the step changed beyond the ones its moves took.
      const QByteArray now = recordBytes();
      int changed = 0;
      for (int i = 0; i < GridSize * GridSize; ++i) changed += before.back()[i] != now[i];
      captured += changed - int(Form1->History.Done() - moves);
    }
    QVERIFY(!before.empty());
    if (cols <= 20) QVERIFY2(captured > 0, "the game captured nothing");
    const QByteArray end = recordBytes();
    const QString file = b->fx->programFolder() + QStringLiteral("UNDONE.ORV");

    // Back to the start, a step at a time.
    for (std::size_t k = before.size(); k-- > 0;) {
      QVERIFY(Form1->CanUndo());
      Form1->Undo1Click();
      QCOMPARE(recordBytes(), before[k]);
      if (k % 7 == 3) {
        Form1->WriteGameFile(file);
        QCOMPARE(contents(file), before[k]);
      }
    }
    QVERIFY(!Form1->CanUndo());
    QCOMPARE(Form1->LastMove, Land{});
    // And forward to the end again.
    for (std::size_t k = 1; k <= before.size(); ++k) {
      QVERIFY(Form1->CanRedo());
      Form1->Redo1Click();
      QCOMPARE(recordBytes(), k < before.size() ? before[k] : end);
    }
    QVERIFY(!Form1->CanRedo());
    QCOMPARE(b->staleScreen(), QString());
    QCOMPARE(b->screenFault(), QString());
  }

  // Against the computer one Undo takes back the answer and the person's move
  // together; the mark goes back to the answer before, and the view shows the
  // person's land again.
  void computerStepIsOneUndo() {
    b = newGame(10, 10, 1);
    Settings::SetComputerLevel(Level::VeryVeryEasy);
    play(2, 2);
    const Land firstAnswer = Form1->LastMove;
    const QByteArray afterFirst = recordBytes();
    play(9, 9);
    QVERIFY(!(Form1->LastMove == firstAnswer));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    Form1->Undo1Click();
    QCOMPARE(recordBytes(), afterFirst);
    QCOMPARE(Form1->LastMove, firstAnswer);
    QCOMPARE(GameRecord.Cells[9][9], FreeLand);
    QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Anna"));
    Form1->Redo1Click();
    QCOMPARE(GameRecord.Cells[9][9], BlueLand);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
  }

  // A new move after an Undo drops what Redo could replay.
  void newMoveDropsRedo() {
    b = newGame(8, 8, 0);
    play(1, 1);
    play(8, 8);
    play(1, 8);
    Form1->Undo1Click();
    Form1->Undo1Click();
    QVERIFY(Form1->CanRedo());
    play(2, 1);
    QVERIFY(!Form1->CanRedo());
    const QByteArray now = recordBytes();
    Form1->Redo1Click();
    QCOMPARE(recordBytes(), now);
    QCOMPARE(Form1->History.Done(), std::size_t(2));
  }

  // The items are enabled exactly when there is something to take back or replay,
  // never in a network game; their keys act the same.
  void itemsFollowTheGame() {
    b = newGame(8, 8, 0);
    auto enabled = [] {
      Form1->N1Click();
      return QString::fromLatin1("%1%2").arg(Form1->Undo1->isEnabled() ? 'U' : '-').arg(Form1->Redo1->isEnabled() ? 'R' : '-');
    };
    QCOMPARE(enabled(), QStringLiteral("--"));
    play(1, 1);
    QCOMPARE(enabled(), QStringLiteral("U-"));
    QTest::keyClick(b->grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(GameRecord.Cells[1][1], FreeLand);
    QCOMPARE(enabled(), QStringLiteral("-R"));
    QTest::keyClick(b->grid, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(GameRecord.Cells[1][1], BlueLand);
    QTest::keyClick(b->grid, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(b->grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(GameRecord.Cells[1][1], BlueLand);
    play(2, 1);
    Form1->Undo1Click();
    QCOMPARE(enabled(), QStringLiteral("UR"));
    // A network game takes nothing back.
    NetActive = 1;
    QCOMPARE(enabled(), QStringLiteral("--"));
    const QByteArray now = recordBytes();
    QTest::keyClick(b->grid, Qt::Key_Z, Qt::ControlModifier);
    Form1->Undo1Click();
    QCOMPARE(recordBytes(), now);
    NetActive = 0;
    // A new game starts the history afresh.
    Form1->ReplaceGame({}, [] {});
    QCOMPARE(enabled(), QStringLiteral("--"));
  }

  // A position installed behind the history's back has nothing to take back: the
  // moves kept no longer fit it.
  void foreignPositionHasNothingToTakeBack() {
    b = newGame(8, 8, 0);
    play(1, 1);
    setPosition(QStringLiteral("....\n.BR.\n.RB.\n...."));
    QVERIFY(!Form1->CanUndo());
    const QByteArray now = recordBytes();
    Form1->Undo1Click();
    QCOMPARE(recordBytes(), now);
  }

  // Undo and Redo of a capture of the whole field leave on the screen what a fresh
  // paint of the position shows, at both cell sizes.
  void wholeFieldCaptureRepaints_data() {
    QTest::addColumn<bool>("large");
    QTest::newRow("25 px") << true;
    QTest::newRow("13 px") << false;
  }
  void wholeFieldCaptureRepaints() {
    QFETCH(bool, large);
    // Blue's ring around the field but one land; red inside.
    QString text;
    const int n = 30;
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        const bool ring = c == 1 || r == 1 || c == n || r == n;
        text += ring ? (c == n && r == n / 2 ? QLatin1Char('.') : QLatin1Char('B')) : (c + r) % 3 ? QLatin1Char('R') : QLatin1Char('.');
      }
      text += QLatin1Char('\n');
    }
    b = std::make_unique<Board>(text, large);
    const QByteArray start = recordBytes();
    b->walkTo(n, n / 2);
    b->key(Qt::Key_Space);
    QCOMPARE(int(GameRecord.RedLands), 0);
    QCOMPARE(b->staleScreen(), QString());
    Form1->Undo1Click();
    QCOMPARE(recordBytes(), start);
    QCOMPARE(b->staleScreen(), QString());
    QCOMPARE(b->screenFault(), QString());
    Form1->Redo1Click();
    QCOMPARE(int(GameRecord.RedLands), 0);
    QCOMPARE(b->staleScreen(), QString());
    QCOMPARE(b->screenFault(), QString());
  }
};
ORV_TEST(TestUndoRedo)

// The history on its own: what a move keeps, and what it costs.
class TestMoveHistory : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  // A move keeps only the lands it changed: a capture of many lands, one change
  // each, never a copy of the field.
  void keepsTheLandsChanged() {
    setPosition(QStringLiteral(".BBB.\nB.RRB\nBRRRB\n.BBB."));
    MoveHistory h;
    TGameRecord& G = GameRecord;
    h.BeginMove(G);
    G.Cells[2][2] = BlueLand;  // as a move that captures the five red lands would leave it
    for (int c = 3; c <= 4; ++c) G.Cells[c][2] = BlueLand;
    for (int c = 2; c <= 4; ++c) G.Cells[c][3] = BlueLand;
    G.BlueLands += 6;
    G.RedLands -= 5;
    G.FreeLands -= 1;
    G.BlueToMove = 0;
    const QByteArray after = recordBytes();
    h.EndMove(G, 2, 2, true);
    QVERIFY(h.Bytes() < sizeof(TGameRecord) + 1024);
    h.Undo(G);
    h.Redo(G);
    QCOMPARE(recordBytes(), after);
    QCOMPARE(h.LastLand(), (MoveHistory::Place{2, 2}));
  }
};
ORV_TEST(TestMoveHistory)

#include "tst_history.moc"
