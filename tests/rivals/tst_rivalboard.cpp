// The rivals' own board against the game's rules: drawn positions whose captures a
// player can check by eye, and whole random games in which every move of the board
// must leave the same field, counts and walled-in cells as the game's move.

#include <QtTest/QtTest>

#include <random>

#include "bench/rivals/Board.h"
#include "bench/rivals/Record.h"
#include "common/TestMain.h"
#include "game/Positions.h"
#include "game/Rules.h"

using namespace rivals;

namespace {

// A position drawn one row a line: 'B' blue, 'R' red, '.' free.
Board drawn(const QString& text, int toMove) {
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  Board b(int(lines.first().size()), int(lines.size()));
  for (int r = 1; r <= b.rows(); ++r)
    for (int c = 1; c <= b.cols(); ++c) {
      const char ch = lines[r - 1][c - 1].toLatin1();
      b.put(b.at(c, r), ch == 'B' ? Blue : ch == 'R' ? Red : Free);
    }
  b.setToMove(toMove);
  b.settle();
  return b;
}

QString drawing(const Board& b) {
  QString out;
  for (int r = 1; r <= b.rows(); ++r) {
    if (r > 1) out += QLatin1Char('\n');
    for (int c = 1; c <= b.cols(); ++c) {
      const int code = b.cell(b.at(c, r));
      out += code == Blue ? QLatin1Char('B') : code == Red ? QLatin1Char('R') : code == Free ? QLatin1Char('.') : QLatin1Char('?');
    }
  }
  return out;
}

QString normalised(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char('\n')); }

// The first difference between the board and the game in progress, or "".
QString differenceFromGame(const Board& b) {
  const TGameRecord& G = GameRecord;
  for (int c = 1; c <= b.cols(); ++c)
    for (int r = 1; r <= b.rows(); ++r)
      if (b.cell(b.at(c, r)) != G.Cells[c][r])
        return QStringLiteral("land %1,%2: board %3, game %4").arg(c).arg(r).arg(b.cell(b.at(c, r))).arg(G.Cells[c][r]);
  if (b.lands(Blue) != G.BlueLands || b.lands(Red) != G.RedLands || b.freeLands() != G.FreeLands)
    return QStringLiteral("counts %1/%2/%3, game %4/%5/%6")
        .arg(b.lands(Blue)).arg(b.lands(Red)).arg(b.freeLands())
        .arg(G.BlueLands).arg(G.RedLands).arg(G.FreeLands);
  if ((b.toMove() == Blue) != (G.BlueToMove == 1)) return QStringLiteral("side to move");
  return {};
}

// The first cell whose walled-in mark for `side` differs from the game's open-area
// flood, or "".
QString walledInFault(const Board& b, int side) {
  Mover = std::uint8_t(side);
  Opponent = std::uint8_t(other(side));
  openArea();
  QString fault;
  for (int c = 1; c <= b.cols() && fault.isEmpty(); ++c)
    for (int r = 1; r <= b.rows(); ++r) {
      const bool walled = GameRecord.Cells[c][r] != side && EdgeMarks[c][r] != 0;
      if (walled != b.walledIn(side, b.at(c, r))) {
        fault = QStringLiteral("land %1,%2 walled in for side %3: board %4").arg(c).arg(r).arg(side).arg(b.walledIn(side, b.at(c, r)));
        break;
      }
    }
  resmarks();
  return fault;
}

}  // namespace

class TestRivalBoard : public QObject {
  Q_OBJECT

 private slots:
  void captures_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("toMove");
    QTest::addColumn<QString>("moves");  // "c,r c,r ...", sides taking turns
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("walled");  // free lands the last move walls in without taking

    QTest::newRow("a land walled on its four sides is taken")
        << "....." "\n..B.." "\n.BRB." "\n....." "\n....." << int(Blue) << "3,4"
        << "....." "\n..B.." "\n.BBB." "\n..B.." "\n....." << 0;
    QTest::newRow("a ring around free lands only takes nothing")
        << "....." "\n..B.." "\n.B.B." "\n....." "\n....." << int(Blue) << "3,4"
        << "....." "\n..B.." "\n.B.B." "\n..B.." "\n....." << 1;
    QTest::newRow("pockets that touch at a corner are one pocket")
        << "......." "\n..B...." "\n.BRB..." "\n....B.." "\n...B..." "\n......." "\n......." << int(Blue) << "3,4"
        << "......." "\n..B...." "\n.BBB..." "\n..BBB.." "\n...B..." "\n......." "\n......." << 0;
    QTest::newRow("the edge of the field is no wall")
        << "....." "\nB...." "\nRB..." "\n....." "\n....." << int(Blue) << "1,4"
        << "....." "\nB...." "\nRB..." "\nB...." "\n....." << 0;
    QTest::newRow("a wall of corner steps closes a pocket")
        << "......." "\n...B..." "\n..B.B.." "\n.B.R.B." "\n..B.B.." "\n......." "\n......." << int(Blue) << "4,6"
        << "......." "\n...B..." "\n..BBB.." "\n.BBBBB." "\n..BBB.." "\n...B..." "\n......." << 0;
    QTest::newRow("a land put inside the enemy's walls is taken by its next move anywhere")
        << "....." "\n..B.." "\n.B.B." "\n..B.." "\n....." << int(Red) << "3,3 5,5"
        << "....." "\n..B.." "\n.BBB." "\n..B.." "\n....B" << 0;
    QTest::newRow("a move inside its own walls takes only the piece that holds the enemy")
        << "......." "\n.BBBBB." "\n.B...B." "\n.BBBBB." "\n......." << int(Red) << "3,3 4,3"
        << "......." "\n.BBBBB." "\n.BBB.B." "\n.BBBBB." "\n......." << 0;
    QTest::newRow("a pocket taken with the walls around it is no longer the loser's")
        // Blue takes red's ring with the free land inside; red's next move must not
        // take that land back as if red still walled it in.
        << "........." "\n....B...." "\n...BRB..." "\n..BR.RB.." "\n...BRB..." "\n........." "\n........."
        << int(Blue) << "5,6 1,1"
        << "R........" "\n....B...." "\n...BBB..." "\n..BBBBB.." "\n...BBB..." "\n....B...." "\n........." << 0;
  }

  void captures() {
    QFETCH(QString, before);
    QFETCH(int, toMove);
    QFETCH(QString, moves);
    QFETCH(QString, after);
    QFETCH(int, walled);
    Board b = drawn(before, toMove);
    int lastWalled = -1;
    for (const QString& move : moves.split(QLatin1Char(' '))) {
      const QStringList cr = move.split(QLatin1Char(','));
      const int land = b.at(cr[0].toInt(), cr[1].toInt());
      const int expected = b.gain(land, b.toMove());
      lastWalled = b.lastWalled();
      QCOMPARE(b.play(land), expected);
    }
    QCOMPARE(drawing(b), normalised(after));
    QCOMPARE(lastWalled, walled);
  }

  // Whole games of moves chosen at random, mostly beside the mover's own lands so
  // that walls close: the board and the game's rules must agree after every move,
  // on the field, the counts, the side to move, what the move was said to take, and
  // which cells each side has walled in.
  void randomGamesAgreeWithTheRules_data() {
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("maxSize");
    QTest::newRow("small fields, many games") << 300 << 4 << 9;
    QTest::newRow("middle fields") << 60 << 10 << 24;
    QTest::newRow("a long narrow field") << 6 << 40 << 40;
  }

  void randomGamesAgreeWithTheRules() {
    QFETCH(int, games);
    QFETCH(int, minSize);
    QFETCH(int, maxSize);
    std::mt19937 rng(20260 + games);
    testpos::CountingView view;
    for (int game = 0; game < games; ++game) {
      const int cols = std::uniform_int_distribution<int>(minSize, maxSize)(rng);
      const int rows = maxSize == minSize ? 5 : std::uniform_int_distribution<int>(minSize, maxSize)(rng);
      Board b = Board::plainStart(cols, rows);
      resetGameState();
      toRecord(b, GameRecord);
      setring();
      resmarks();
      const double besideOwn = std::uniform_real_distribution<double>(0.3, 0.95)(rng);
      int move = 0;
      while (!b.over()) {
        std::vector<int> frees, beside;
        for (int i = b.first(); i <= b.last(); ++i) {
          if (b.cell(i) != Free) continue;
          frees.push_back(i);
          const int s = b.stride();
          for (int n : {i - s - 1, i - s, i - s + 1, i - 1, i + 1, i + s - 1, i + s, i + s + 1})
            if (b.cell(n) == b.toMove()) {
              beside.push_back(i);
              break;
            }
        }
        const bool near = !beside.empty() && std::uniform_real_distribution<double>(0, 1)(rng) < besideOwn;
        const std::vector<int>& from = near ? beside : frees;
        const int land = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        const int mover = b.toMove();
        const int before = b.lands(mover);
        const Board before_ = b;
        const int said = b.gain(land, mover);
        const int taken = b.play(land);
        hod(view, b.col(land), b.row(land));
        const QString where = QStringLiteral("game %1 (%2 x %3), move %4 at %5,%6 by %7 on\n%8\n")
                                  .arg(game).arg(cols).arg(rows).arg(move)
                                  .arg(b.col(land)).arg(b.row(land)).arg(mover == Blue ? "blue" : "red").arg(drawing(before_)) + QStringLiteral("said %1, took %2: ").arg(said).arg(taken);
        QVERIFY2(differenceFromGame(b).isEmpty(), qPrintable(where + ": " + differenceFromGame(b)));
        QVERIFY2(said == taken && b.lands(mover) == before + 1 + taken, qPrintable(where + ": taken"));
        for (int side : {int(Blue), int(Red)}) {
            const QString fault = walledInFault(b, side);
            QVERIFY2(fault.isEmpty(), qPrintable(where + ": " + fault));
          }
        ++move;
      }
    }
  }
};

ORV_TEST(TestRivalBoard)

#include "tst_rivalboard.moc"
