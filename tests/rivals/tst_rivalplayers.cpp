// The rivals as players: each takes a capture that outweighs everything else, stops
// the other side's large threat, plays only free lands, and repeats its game for the
// same seeds (also on a field larger than the window it thinks on, and against the
// computer's level); and a game's record reads back as the game's positions.

#include <QtTest/QtTest>

#include <algorithm>

#include "bench/rivals/Board.h"
#include "bench/rivals/Eval.h"
#include "bench/rivals/Match.h"
#include "bench/rivals/Players.h"
#include "common/TestMain.h"

using namespace rivals;

namespace {

Board drawn(const char* const* lines, int rows, int toMove) {
  const int cols = int(std::strlen(lines[0]));
  Board b(cols, rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const char ch = lines[r - 1][c - 1];
      b.put(b.at(c, r), ch == 'B' ? Blue : ch == 'R' ? Red : Free);
    }
  b.setToMove(toMove);
  b.settle();
  return b;
}

// Blue's wall around three red lands and three free ones, open only at (4,5) on the
// field's edge: blue there takes all six.
const char* const threeInAPocket[] = {
    "........",
    ".BBBBB..",
    ".B.R.B..",
    ".BRR.B..",
    ".BB.BB..",
};

// The rivals with searches cut to the time of a test.
void addRivals() {
  QTest::addColumn<QString>("player");
  QTest::newRow("greedy") << "greedy";
  QTest::newRow("alpha-beta") << "alphabeta/depth=2";
  QTest::newRow("UCT") << "uct/budget=0.1";
  QTest::newRow("tactician") << "tactician";
}

}  // namespace

class TestRivalPlayers : public QObject {
  Q_OBJECT

 private slots:
  void takesTheLargestCapture_data() { addRivals(); }
  void takesTheLargestCapture() {
    QFETCH(QString, player);
    const Board b = drawn(threeInAPocket, 5, Blue);
    auto p = makePlayer(player.toStdString());
    QVERIFY(p);
    p->seed(7);
    const int land = p->choose(b);
    QCOMPARE(QStringLiteral("%1,%2").arg(b.col(land)).arg(b.row(land)), QStringLiteral("4,5"));
  }

  void stopsTheOtherSidesThreat_data() { addRivals(); }
  void stopsTheOtherSidesThreat() {
    QFETCH(QString, player);
    const Board b = drawn(threeInAPocket, 5, Red);
    QCOMPARE(bestCapture(b, Blue).value, 9.0);
    auto p = makePlayer(player.toStdString());
    p->seed(7);
    Board after = b;
    after.play(p->choose(b));
    QVERIFY2(bestCapture(after, Blue).value < 3, qPrintable(QStringLiteral("blue still takes %1").arg(bestCapture(after, Blue).value)));
  }

  void playsFreeLandsAndRepeatsItsGames_data() {
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("opponent");
    QTest::addColumn<int>("size");
    QTest::newRow("greedy against one move ahead") << "greedy" << "onemove" << 9;
    QTest::newRow("alpha-beta against random") << "alphabeta/depth=2" << "random" << 7;
    QTest::newRow("UCT against one move ahead") << "uct/budget=0.05" << "onemove" << 8;
    QTest::newRow("tactician against the medium level") << "tactician" << "medium" << 8;
    QTest::newRow("greedy on a field larger than its window") << "greedy/windowFrom=100/window=9" << "onemove" << 14;
  }

  void playsFreeLandsAndRepeatsItsGames() {
    QFETCH(QString, player);
    QFETCH(QString, opponent);
    QFETCH(int, size);
    Board ends[2];
    for (Board& end : ends) {
      auto p = makePlayer(player.toStdString()), o = makePlayer(opponent.toStdString());
      QVERIFY(p && o);
      p->seed(11);
      o->seed(12);
      const GameResult res = playGame(opening(size, size, 1), *p, *o);
      QVERIFY2(!res.fault, "a land that is not free");
      QCOMPARE(res.blue + res.red, size * size);
      end = res.end;
    }
    QVERIFY(ends[0] == ends[1]);
  }

  // A game's record, read back after its first moves, gives the position the game
  // had then, captures and all; a text that is no record is refused.
  void aGamesRecordReadsBack_data() {
    QTest::addColumn<int>("moves");
    QTest::newRow("the start") << 0;
    QTest::newRow("a few moves") << 7;
    QTest::newRow("most of the game") << 40;
    QTest::newRow("the whole game") << 1000;
  }
  void aGamesRecordReadsBack() {
    QFETCH(int, moves);
    auto p = makePlayer("onemove"), o = makePlayer("greedy");
    p->seed(3);
    o->seed(4);
    const Board start = opening(7, 7, 2);
    const GameResult res = playGame(start, *p, *o);
    QVERIFY(!res.fault);
    QVERIFY2(std::any_of(res.moves.begin(), res.moves.end(), [](const MoveRecord& m) { return m.taken > 0; }),
             "a game with a capture");
    Board expected = start;
    for (int k = 0; k < moves && k < int(res.moves.size()); ++k) {
      expected.setToMove(res.moves[std::size_t(k)].side);
      expected.play(res.moves[std::size_t(k)].land);
    }
    if (moves >= int(res.moves.size())) QVERIFY(expected == res.end);
    Board read;
    QVERIFY(fromGameText(gameText(start, res), moves, read));
    QVERIFY(read == expected);
  }

  void aTextThatIsNoRecordIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no start") << "move side col row taken blue red\n";
    QTest::newRow("rows of two widths") << "start, blue to move:\n....\n...\nmove side col row taken blue red\n";
    QTest::newRow("a move off the field") << "start, blue to move:\n....\n....\nmove side col row taken blue red\n1 B 5 1 0 1 0\n";
    QTest::newRow("a move on a land taken") << "start, red to move:\nB...\n....\nmove side col row taken blue red\n1 R 1 1 0 1 1\n";
  }
  void aTextThatIsNoRecordIsRefused() {
    QFETCH(QString, text);
    Board b;
    QVERIFY(!fromGameText(text.toStdString(), 1000, b));
  }

  void unknownPlayersAndSettingsAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("no such player") << "grandmaster";
    QTest::newRow("no such setting") << "uct/speed=3";
    QTest::newRow("a setting without a number") << "greedy/influence=";
  }
  void unknownPlayersAndSettingsAreRefused() {
    QFETCH(QString, name);
    QVERIFY(!makePlayer(name.toStdString()));
  }
};

ORV_TEST(TestRivalPlayers)

#include "tst_rivalplayers.moc"
