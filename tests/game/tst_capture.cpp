// Moves and captures: which lands a move takes, what it asks of the screen and in
// which order, the end of the game, and floods over the largest field.

#include <QtTest/QtTest>

#include <algorithm>
#include <random>

#include "common/TestMain.h"
#include "Positions.h"
#include "game/Rules.h"

using namespace testpos;

namespace {

// A 254 x 254 field whose outermost rows and columns are blue except one gap at
// (127, 1), with one red land inside and every other land free.
void walledLargestField() {
  QString text;
  for (int r = 1; r <= 254; ++r) {
    for (int c = 1; c <= 254; ++c) {
      const bool border = c == 1 || r == 1 || c == 254 || r == 254;
      text += (c == 127 && r == 1) ? QLatin1Char('.')
              : border             ? QLatin1Char('B')
              : (c == 127 && r == 127) ? QLatin1Char('R')
                                       : QLatin1Char('.');
    }
    text += QLatin1Char('\n');
  }
  setPosition(text);
}

// What a move asks of the screen as the rules state it, land by land, on the game
// in progress (which it plays): the move's repaints, the capture fill's repaints
// (`fill`, in the order of the single fills) and the rest, the recolouring's beeps
// and repaints, the panels and the move's beep.
void literalRequests(int c, int r, QStringList& move, QStringList& fill, QStringList& rest) {
  auto& G = GameRecord;
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint8_t mover = G.BlueToMove == 1 ? BlueLand : RedLand, opponent = 3 - mover;
  Mover = mover;
  Opponent = opponent;
  G.Cells[c][r] = mover;
  const auto paint = [](QStringList& log, int pc, int pr) { log << QStringLiteral("paint ") + cellName(pc, pr); };
  paint(move, c, r);
  if (c > 1 && G.Cells[c - 1][r] == mover) paint(move, c - 1, r);
  if (r > 1 && G.Cells[c][r - 1] == mover) paint(move, c, r - 1);
  if (c < cols && G.Cells[c + 1][r] == mover) paint(move, c + 1, r);
  if (r < rows && G.Cells[c][r + 1] == mover) paint(move, c, r + 1);
  for (int ec = 1; ec <= cols; ++ec)
    for (int er = 1; er <= rows; ++er)
      if ((ec == 1 || er == 1 || ec == cols || er == rows) && EdgeMarks[ec][er] != 0 && G.Cells[ec][er] != mover)
        edgefill(ec, er);
  RecordingView fillView;
  for (int pc = 2; pc <= cols - 1; ++pc)
    for (int pr = 2; pr <= rows - 1; ++pr)
      if (EdgeMarks[pc][pr] != 0 && FillMarks[pc][pr] != 0 && G.Cells[pc][pr] == opponent) check2(fillView, pc, pr);
  fill = fillView.log;
  for (int pc = 2; pc <= cols - 1; ++pc)
    for (int pr = 2; pr <= rows - 1; ++pr) {
      if (FillMarks[pc][pr] != 0) continue;
      G.Cells[pc][pr] = mover;
      if (G.SoundOn == 1) rest << QStringLiteral("beep");
      paint(rest, pc, pr);
      const auto around = [&](int nc, int nr) {
        if (G.Cells[nc][nr] == mover || FillMarks[nc][nr] != 0) paint(rest, nc, nr);
      };
      if (pc > 1) around(pc - 1, pr);
      if (pr > 1) around(pc, pr - 1);
      if (pc < cols) around(pc + 1, pr);
      if (pr < rows) around(pc, pr + 1);
    }
  resmarks();
  rest << QStringLiteral("panels");
  if (G.SoundOn == 1) rest << QStringLiteral("beep");
}

}  // namespace

class TestCapture : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  // One move on a small position: the lands it leaves, and sound counts and marks.
  void move_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("blueToMove");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<QString>("after");

    QTest::newRow("red land closed in, diagonals stay open")
        << ".....\n..B..\n.BRB.\n.....\n....." << true << 3 << 4
        << ".....\n..B..\n.BBB.\n..B..\n.....";
    QTest::newRow("ring of four around a free land takes nothing")
        << ".....\n..B..\n.B.B.\n.....\n....." << true << 3 << 4
        << ".....\n..B..\n.B.B.\n..B..\n.....";
    QTest::newRow("pocket of two free lands and a red land")
        << ".......\n..BBB..\n.B.R.B.\n..BB...\n......." << true << 5 << 4
        << ".......\n..BBB..\n.BBBBB.\n..BBB..\n.......";
    QTest::newRow("pockets touching at a corner go together")
        << ".......\n..B....\n.BR....\n..B.B..\n...B...\n.......\n......." << true << 4 << 3
        << ".......\n..B....\n.BBB...\n..BBB..\n...B...\n.......\n.......";
    QTest::newRow("wall joined only at corners still closes")
        << ".......\n...B...\n..B.B..\n.B.R.B.\n..B.B..\n.......\n......." << true << 4 << 6
        << ".......\n...B...\n..BBB..\n.BBBBB.\n..BBB..\n...B...\n.......";
    QTest::newRow("land in the first column is never taken")
        << ".....\nB....\nRB...\n.....\n....." << true << 1 << 4
        << ".....\nB....\nRB...\nB....\n.....";
    QTest::newRow("land in the top row is never taken")
        << "BRB.\n....\n....\n...." << true << 2 << 2
        << "BRB.\n.B..\n....\n....";
    QTest::newRow("pocket next to the far corner")
        << ".....\n.....\n...B.\n..BRB\n....." << true << 4 << 5
        << ".....\n.....\n...B.\n..BBB\n...B.";
    QTest::newRow("red takes a blue land")
        << ".....\n..R..\n.RBR.\n.....\n....." << false << 3 << 4
        << ".....\n..R..\n.RRR.\n..R..\n.....";
    QTest::newRow("red move leaves a blue-enclosed red land alone")
        << ".....\n..B..\n.BRB.\n..B..\n....." << false << 5 << 5
        << ".....\n..B..\n.BRB.\n..B..\n....R";
    QTest::newRow("4x4 centre taken whole")
        << "BBBB\nBRRB\nB..B\nBBB." << true << 4 << 4
        << "BBBB\nBBBB\nBBBB\nBBBB";
    QTest::newRow("4x4 border red lands stay")
        << ".RR.\nR..R\nRB.R\n.RR." << false << 3 << 3
        << ".RR.\nRRRR\nRRRR\n.RR.";
  }

  void move() {
    QFETCH(QString, before);
    QFETCH(bool, blueToMove);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(QString, after);
    setPosition(before, blueToMove);
    GameRecord.SoundOn = 1;
    const int freeBefore = GameRecord.FreeLands;
    RecordingView view;
    hod(view, c, r);
    QCOMPARE(position(), normalised(after));
    QCOMPARE(invariantFault(), QString());
    QCOMPARE(int(GameRecord.BlueToMove), blueToMove ? 0 : 1);
    QCOMPARE(int(Mover), blueToMove ? 1 : 2);
    QCOMPARE(int(Opponent), blueToMove ? 2 : 1);
    // One beep per land taken by the capture, one for the move.
    const int lost = freeBefore - 1 - GameRecord.FreeLands;
    const int taken = (blueToMove ? GameRecord.BlueLands : GameRecord.RedLands) -
                      int(normalised(before).count(QLatin1Char(blueToMove ? 'B' : 'R'))) - 1;
    QVERIFY(taken >= lost);
    QCOMPARE(view.count(QStringLiteral("beep")), taken + 1);
    QVERIFY(view.outside.isEmpty());
  }

  // What a move without capture asks of the screen, in order: the new land, then its
  // neighbours of the same side (left, up, right, down), the panels, the beep.
  void repaintsOfAMove_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("blueToMove");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("sound");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("own left and up, red right, free below")
        << "....\n.B..\nB.R.\n...." << true << 2 << 3 << 1
        << QStringList{"paint 2,3", "paint 1,3", "paint 2,2", "panels", "beep"};
    QTest::newRow("red with four own neighbours")
        << ".....\n..R..\n.R.R.\n..R..\n....." << false << 3 << 3 << 1
        << QStringList{"paint 3,3", "paint 2,3", "paint 3,2", "paint 4,3", "paint 3,4", "panels", "beep"};
    QTest::newRow("corner land alone")
        << "....\n.R..\n..B.\n...." << true << 1 << 1 << 1 << QStringList{"paint 1,1", "panels", "beep"};
    QTest::newRow("last column, own above and below")
        << "...B\n....\n...B\n...." << true << 4 << 2 << 1
        << QStringList{"paint 4,2", "paint 4,1", "paint 4,3", "panels", "beep"};
    QTest::newRow("sound off")
        << "....\n.B..\nB.R.\n...." << true << 2 << 3 << 0
        << QStringList{"paint 2,3", "paint 1,3", "paint 2,2", "panels"};
  }

  void repaintsOfAMove() {
    QFETCH(QString, before);
    QFETCH(bool, blueToMove);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, sound);
    QFETCH(QStringList, log);
    setPosition(before, blueToMove);
    GameRecord.SoundOn = std::uint8_t(sound);
    const int moverBefore = blueToMove ? GameRecord.BlueLands : GameRecord.RedLands;
    const int freeBefore = GameRecord.FreeLands;
    RecordingView view;
    hod(view, c, r);
    QCOMPARE(view.log, log);
    QCOMPARE(blueToMove ? GameRecord.BlueLands : GameRecord.RedLands, moverBefore + 1);
    QCOMPARE(int(GameRecord.FreeLands), freeBefore - 1);
  }

  // A capture: the move's repaints, the capture fill's repaints (in any order), then
  // for every captured land in column order its beep, itself and its neighbours, and
  // last the panels and the move's beep.
  void repaintsAndBeepsOfACapture_data() {
    QTest::addColumn<int>("sound");
    QTest::newRow("sound on") << 1;
    QTest::newRow("sound off") << 0;
  }

  void repaintsAndBeepsOfACapture() {
    QFETCH(int, sound);
    setPosition(".......\n..BBB..\n.B.R.B.\n..BB...\n.......");
    GameRecord.SoundOn = std::uint8_t(sound);
    RecordingView view;
    hod(view, 5, 4);

    QStringList log = view.log;
    QCOMPARE(log.mid(0, 2), (QStringList{"paint 5,4", "paint 4,4"}));
    QStringList fill = log.mid(2, 3);
    fill.sort();
    QCOMPARE(fill, (QStringList{"paint 3,3", "paint 4,3", "paint 5,3"}));
    QStringList rest{"beep", "paint 3,3", "paint 2,3", "paint 3,2", "paint 3,4",
                     "beep", "paint 4,3", "paint 3,3", "paint 4,2", "paint 4,4",
                     "beep", "paint 5,3", "paint 4,3", "paint 5,2", "paint 6,3", "paint 5,4",
                     "panels", "beep"};
    if (sound == 0) rest.removeAll(QStringLiteral("beep"));
    QCOMPARE(log.mid(5), rest);
    QCOMPARE(int(GameRecord.RedLands), 0);
    QCOMPARE(int(GameRecord.BlueLands), 7 + 1 + 3);
    QCOMPARE(int(GameRecord.FreeLands), 27 - 1 - 2);
    QCOMPARE(invariantFault(), QString());
  }

  // Moves on random fields ask the screen exactly what the rules state, land by land:
  // the same repaints and beeps in the same order (the capture fill's repaints in
  // any order).
  void requestsOfRandomMoves() {
    std::mt19937 rng(4711);
    int captures = 0;
    for (int n = 0; n < 3000; ++n) {
      const int cols = 4 + int(rng() % 9), rows = 4 + int(rng() % 9);
      const int mine = 30 + int(rng() % 40), theirs = int(rng() % 30);
      QString text;
      for (int r = 1; r <= rows; ++r, text += QLatin1Char('\n'))
        for (int c = 1; c <= cols; ++c) {
          const int x = int(rng() % 100);
          text += x < mine ? QLatin1Char('B') : x < mine + theirs ? QLatin1Char('R') : QLatin1Char('.');
        }
      setPosition(text, true);
      if (GameRecord.FreeLands < 2) continue;
      int c, r;
      do {
        c = 1 + int(rng() % cols);
        r = 1 + int(rng() % rows);
      } while (GameRecord.Cells[c][r] != FreeLand);
      const bool sound = rng() % 2 == 0;
      GameRecord.SoundOn = sound ? 1 : 0;
      QStringList move, fill, rest;
      literalRequests(c, r, move, fill, rest);
      setPosition(text, true);
      GameRecord.SoundOn = sound ? 1 : 0;
      RecordingView view;
      hod(view, c, r);
      view.log.removeAll(QStringLiteral("winner"));  // the end of the game is another test's
      const QString where = QStringLiteral("move at %1 on\n%2").arg(cellName(c, r), text);
      QVERIFY2(view.log.mid(0, move.size()) == move, qPrintable(where));
      QStringList fillSeen = view.log.mid(move.size(), fill.size()), fillWanted = fill;
      fillSeen.sort();
      fillWanted.sort();
      QVERIFY2(fillSeen == fillWanted, qPrintable(where));
      QVERIFY2(view.log.mid(move.size() + fill.size()) == rest, qPrintable(where));
      captures += !fill.isEmpty();
    }
    QVERIFY(captures > 300);
  }

  // A land placed inside the other side's enclosure survives its own move and is
  // taken by the other side's next move, wherever that is played.
  void landInsideEnclosureTakenNextMove() {
    setPosition(".......\n..BBB..\n.B...B.\n..BBB..\n.......", false);
    RecordingView view;
    hod(view, 4, 3);
    QCOMPARE(position(), normalised(".......\n..BBB..\n.B.R.B.\n..BBB..\n......."));
    QCOMPARE(view.count(QStringLiteral("paint 3,3")), 0);

    hod(view, 7, 5);
    QCOMPARE(position(), normalised(".......\n..BBB..\n.BBBBB.\n..BBB..\n......B"));
    QCOMPARE(int(GameRecord.RedLands), 0);
    QCOMPARE(invariantFault(), QString());
  }

  // The capture fill from one seed: it repaints and marks its own pocket whole, the
  // corner-touching part too, and nothing else.
  void singleCaptureFill() {
    setPosition(".......\n..BBB..\n.BR.BB.\n..BB.B.\n..BBB..\n.BRB...\n..B....");
    Mover = BlueLand;
    Opponent = RedLand;
    openArea();
    RecordingView view;
    check2(view, 3, 3);
    QStringList painted = view.log;
    painted.sort();
    QCOMPARE(painted, (QStringList{"paint 3,3", "paint 4,3", "paint 5,4"}));
    for (int c = 1; c <= 7; ++c)
      for (int r = 1; r <= 7; ++r) {
        const bool inPocket = view.log.contains(QStringLiteral("paint ") + cellName(c, r));
        QVERIFY2(FillMarks[c][r] == (inPocket ? 0 : 1), qPrintable(cellName(c, r)));
      }
    QCOMPARE(int(FillMarks[3][6]), 1);  // the other pocket is left to its own seed
    resmarks();
    QCOMPARE(invariantFault(), QString());
  }

  // Counting the lands a move would take: every pocket holding an enemy land, the
  // cells left unchanged and nothing repainted.
  void countPockets_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("mover");
    QTest::addColumn<int>("count");

    QTest::newRow("nothing enclosed") << ".....\n..B..\n.BR..\n.....\n....." << 1 << 0;
    QTest::newRow("one red land") << ".....\n..B..\n.BRB.\n..B..\n....." << 1 << 1;
    QTest::newRow("free pocket only") << ".....\n..B..\n.B.B.\n..B..\n....." << 1 << 0;
    QTest::newRow("two free and one red") << ".......\n..BBB..\n.B.R.B.\n..BBB..\n......." << 1 << 3;
    QTest::newRow("pockets touching at a corner")
        << ".......\n..B....\n.BRB...\n..B.B..\n...B...\n.......\n......." << 1 << 2;
    QTest::newRow("two pockets apart, one free only")
        << "........\n.B....B.\nBRB..B.B\n.B....B.\n........" << 1 << 1;
    QTest::newRow("two pockets apart, both with blue")
        << "........\n.R....R.\nRBR..RBR\n.R....R.\n........" << 2 << 2;
  }

  void countPockets() {
    QFETCH(QString, position);
    QFETCH(int, mover);
    QFETCH(int, count);
    setPosition(position);
    Mover = std::uint8_t(mover);
    Opponent = std::uint8_t(3 - mover);
    FillCount = 0;
    openArea();
    ::countPockets();
    QCOMPARE(int(FillCount), count);
    resmarks();
    QCOMPARE(testpos::position(), normalised(position));
    QCOMPARE(invariantFault(), QString());
  }
};

class TestEndOfGame : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void winner_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("blueToMove");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("winner");  // 0: no message

    const QString blue8red7 = QStringLiteral("BBBR\nBBRR\nBBRR\nB.RR");
    const QString blue7red8 = QStringLiteral("BBRR\nBBRR\nBBRR\nB.RR");
    QTest::newRow("blue 9:7") << blue8red7 << true << 2 << 4 << int(BlueLand);
    QTest::newRow("red 9:7") << blue7red8 << false << 2 << 4 << int(RedLand);
    QTest::newRow("8:8, no message") << blue7red8 << true << 2 << 4 << 0;
    QTest::newRow("capture takes the last free lands") << "BBBB\nBR.B\nB..B\nBBB." << true << 4 << 4 << int(BlueLand);
  }

  void winner() {
    QFETCH(QString, before);
    QFETCH(bool, blueToMove);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, winner);
    setPosition(before, blueToMove);
    GameRecord.SoundOn = 1;
    NetActive = 1;
    RecordingView view;
    hod(view, c, r);

    QCOMPARE(int(GameRecord.FreeLands), 0);
    QCOMPARE(int(NetActive), 0);
    QCOMPARE(int(GameRecord.BlueToMove), blueToMove ? 0 : 1);  // the turn passes as after any move
    QCOMPARE(invariantFault(), QString());
    if (winner == 0) {
      QVERIFY(view.winners.empty());
      QCOMPARE(view.log.last(), QStringLiteral("beep"));
    } else {
      QCOMPARE(int(view.winners.size()), 1);
      QCOMPARE(int(view.winners[0]), winner);
      // The message comes last, after the panels and the move's beep.
      QCOMPARE(view.log.mid(view.log.size() - 3), (QStringList{"panels", "beep", "winner"}));
    }
  }

  // A move that leaves free lands changes neither the network flag nor shows a box.
  void gameGoesOn() {
    setPosition("BBBR\nBBRR\nB.RR\nB.RR");
    NetActive = 1;
    RecordingView view;
    hod(view, 2, 4);
    QCOMPARE(int(NetActive), 1);
    QVERIFY(view.winners.empty());
  }
};

class TestLargestField : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  // The capture of almost the whole largest field in one move.
  void captureOfNearlyTheWholeField() {
    walledLargestField();
    GameRecord.SoundOn = 1;
    CountingView view;
    hod(view, 127, 1);
    QCOMPARE(int(GameRecord.BlueLands), 254 * 254);
    QCOMPARE(int(GameRecord.RedLands), 0);
    QCOMPARE(int(GameRecord.FreeLands), 0);
    QCOMPARE(view.beeps, 252L * 252 + 1);
    QCOMPARE(view.winnerBoxes, 1L);
    QCOMPARE(invariantFault(), QString());
  }

  // The count of the same capture.
  void countOfNearlyTheWholeField() {
    walledLargestField();
    GameRecord.Cells[127][1] = BlueLand;
    Mover = BlueLand;
    Opponent = RedLand;
    FillCount = 0;
    openArea();
    countPockets();
    QCOMPARE(int(FillCount), 252 * 252);
    resmarks();
  }

  // Two one-land pockets touching at a corner, the red one in column 3, the free one
  // beside it in column 4 one row lower or higher, on a tall field at the rows where
  // a column's cells are split in the memory: blue's move that closes the free one
  // takes both.
  void cornerPocketsOnTallField_data() {
    QTest::addColumn<int>("redRow");
    QTest::addColumn<int>("freeRow");
    for (int row : {63, 64, 127, 128, 191, 192}) {
      QTest::addRow("red %d, free below", row) << row << row + 1;
      QTest::addRow("red %d, free above", row) << row << row - 1;
    }
  }

  void cornerPocketsOnTallField() {
    QFETCH(int, redRow);
    QFETCH(int, freeRow);
    const int below = freeRow > redRow ? 1 : -1;
    QStringList lines(254, QStringLiteral("........"));
    auto put = [&](int c, int r, char code) { lines[r - 1][c - 1] = QLatin1Char(code); };
    put(3, redRow, 'R');
    put(2, redRow, 'B');
    put(4, redRow, 'B');
    put(3, redRow - below, 'B');
    put(3, redRow + below, 'B');
    put(5, freeRow, 'B');
    setPosition(lines.join(QLatin1Char('\n')));
    CountingView view;
    hod(view, 4, freeRow + below);
    QCOMPARE(int(GameRecord.Cells[3][redRow]), int(BlueLand));
    QCOMPARE(int(GameRecord.Cells[4][freeRow]), int(BlueLand));
    QCOMPARE(invariantFault(), QString());
  }

  // The first move on the largest field: the edge flood runs over every other land.
  void edgeFloodOverTheWholeField() {
    ::newpos(NewGame{254, 254, true, 0, 2});
    CountingView view;
    hod(view, 1, 1);
    QCOMPARE(int(GameRecord.FreeLands), 64511);
    QCOMPARE(invariantFault(), QString());
  }

  // A corridor winding over the whole field, so that a flood that went one step
  // deeper with every land would go some 30000 steps deep: closed, blue's move takes
  // it whole; open at the edge, the edge flood walks all of it and nothing is taken.
  void floodAlongAWindingCorridor_data() {
    QTest::addColumn<bool>("openAtEdge");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::newRow("closed") << false << 2 << 3;
    QTest::newRow("open at the edge") << true << 253 << 253;
  }

  void floodAlongAWindingCorridor() {
    QFETCH(bool, openAtEdge);
    QFETCH(int, c);
    QFETCH(int, r);
    QString text;
    for (int row = 1; row <= 254; ++row) {
      for (int col = 1; col <= 254; ++col) {
        // Even rows are blue walls with one gap, at the right end on rows 2, 6, 10...
        // and at the left end on rows 4, 8, 12...; odd rows are the corridor.
        bool wall = row % 2 == 0 && !(row % 4 == 2 && col == 253) && !(row % 4 == 0 && col == 2);
        if (col == 1 || col == 254 || row == 1 || row == 254) wall = true;
        if (openAtEdge && col == 1 && row == 3) wall = false;
        text += wall ? QLatin1Char('B') : (col == 126 && row == 3) ? QLatin1Char('R') : QLatin1Char('.');
      }
      text += QLatin1Char('\n');
    }
    setPosition(text);
    const int freeBefore = GameRecord.FreeLands;
    QVERIFY(freeBefore > 30000);
    CountingView view;
    hod(view, c, r);
    QCOMPARE(int(GameRecord.RedLands), openAtEdge ? 1 : 0);
    QCOMPARE(int(GameRecord.FreeLands), openAtEdge ? freeBefore - 1 : 0);
    QCOMPARE(invariantFault(), QString());
  }
};

ORV_TEST(TestCapture)
ORV_TEST(TestEndOfGame)
ORV_TEST(TestLargestField)

#include "tst_capture.moc"
