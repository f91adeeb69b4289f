// The stronger levels: the board they think on plays as the rules do and tells
// what a land would capture as the trial counts do, the outlook counts enclosed
// lands for the side that holds them, the opponents of the tournament play by the
// rules too, the levels take and
// stop captures, always answer with a free land while one is left, choose the same
// land for the same position, give up when stopped, "Strong" takes a win near the
// end of a game on a small field, and beats the one-move-ahead player.

#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "SearchPositions.h"
#include "Tournament.h"
#include "common/TestMain.h"
#include "game/Outlook.h"
#include "game/SearchTrials.h"
#include "game/Levels.h"
#include "game/SearchBoard.h"

using namespace searchpos;

namespace {

QString fixture(const char* rows) { return QString::fromLatin1(rows); }

void install(const QString& text, bool blueToMove) { setPosition(text.toStdString(), blueToMove); }

bool isFree(const Land& l) {
  const TGameRecord& G = GameRecord;
  return l.col >= 1 && l.col <= G.ColCount && l.row >= 1 && l.row <= G.RowCount && G.Cells[l.col][l.row] == FreeLand;
}

// How the search board differs from the game in progress; empty when it does not.
QString differences(const SearchBoard& b) {
  const TGameRecord& G = GameRecord;
  if (b.cols() != G.ColCount || b.rows() != G.RowCount) return QStringLiteral("size");
  for (int c = 1; c <= G.ColCount; ++c)
    for (int r = 1; r <= G.RowCount; ++r)
      if (b.at(c, r) != G.Cells[c][r]) return QStringLiteral("land %1,%2").arg(c).arg(r);
  if (b.lands(BlueLand) != G.BlueLands || b.lands(RedLand) != G.RedLands || b.freeLands() != G.FreeLands)
    return QStringLiteral("counts");
  if (b.toMove() != (G.BlueToMove == 1 ? BlueLand : RedLand)) return QStringLiteral("side to move");
  return {};
}

// A position of a random game on a field of cols x rows, `taken` of it claimed.
void randomPosition(Rng& rng, int cols, int rows, double taken, bool scatter) {
  const int until = int(taken * cols * rows);
  playGame(rng, cols, rows, cols * rows, scatter ? Play::Scatter : Play::Builder, [] {},
           [&] { return GameRecord.BlueLands + GameRecord.RedLands < until; });
}

// The margin of lands at the end for the side to move of b, both sides playing
// their best, read land by land over every order of the free lands.
// The table of a random game: builder games of (4 + 3 seed) x (rowsFrom + 2 seed)
// lands and scatter games on the field turned, for the seeds 1 to `seeds`, and a
// builder game of 70 x 60.
void addRandomGameRows(int seeds, int rowsFrom) {
  QTest::addColumn<int>("cols");
  QTest::addColumn<int>("rows");
  QTest::addColumn<bool>("scatter");
  QTest::addColumn<int>("seed");
  for (int seed = 1; seed <= seeds; ++seed) {
    QTest::addRow("builder %d", seed) << 4 + 3 * seed << rowsFrom + 2 * seed << false << seed;
    QTest::addRow("scatter %d", seed) << rowsFrom + 2 * seed << 4 + 3 * seed << true << seed;
  }
  QTest::newRow("builder 70 x 60") << 70 << 60 << false << 9;
}

// A new game of cols x rows, one land a side for an even seed, two for an odd one.
void startGame(int cols, int rows, int seed) {
  NewGame g;
  g.Cols = cols;
  g.Rows = rows;
  g.LandsPerSide = 1 + seed % 2;
  newpos(g);
}

int marginAtTheEnd(const SearchBoard& b) {
  const std::uint8_t me = b.toMove();
  if (b.freeLands() == 0) return b.lands(me) - b.lands(otherSide(me));
  int best = -100000;
  for (int c = 1; c <= b.cols(); ++c)
    for (int r = 1; r <= b.rows(); ++r) {
      if (b.at(c, r) != FreeLand) continue;
      SearchBoard child(b);
      child.play(c, r);
      best = std::max(best, -marginAtTheEnd(child));
    }
  return best;
}

}  // namespace

class TestStrongerLevels : public QObject {
  Q_OBJECT

 private slots:
  void init() { resetGameState(); }

  // The search board plays every move as hod does, captures included, whether it
  // floods the field or knows that nothing can be taken.
  void boardPlaysAsTheRules_data() { addRandomGameRows(8, 5); }
  void boardPlaysAsTheRules() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(bool, scatter);
    QFETCH(int, seed);
    Rng rng{std::uint64_t(seed)};
    startGame(cols, rows, seed);
    NullView view;
    SearchBoard board(GameRecord);
    int captures = 0;
    while (GameRecord.FreeLands > 0) {
      const std::uint8_t side = GameRecord.BlueToMove == 1 ? BlueLand : RedLand;
      int c = 0, r = 0;
      if (scatter || !rng.chance(0.8) || !freeNextTo(rng, side, c, r)) randomFree(rng, c, r);
      const int before = side == BlueLand ? GameRecord.BlueLands : GameRecord.RedLands;
      hod(view, c, r);
      const int taken = board.play(c, r);
      const int after = side == BlueLand ? GameRecord.BlueLands : GameRecord.RedLands;
      QCOMPARE(taken, after - before - 1);
      const QString fault = differences(board);
      QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after %1,%2: %3").arg(c).arg(r).arg(fault)));
      QVERIFY(board.lastChange().c0 <= c && c <= board.lastChange().c1);
      captures += taken > 0;
    }
    QVERIFY(captures > 0);
  }

  // The opponents of the tournament keep a field of their own: it plays every move
  // as hod does, captures included.
  void opponentsFieldPlaysAsTheRules_data() { addRandomGameRows(6, 6); }
  void opponentsFieldPlaysAsTheRules() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(bool, scatter);
    QFETCH(int, seed);
    Rng rng{std::uint64_t(seed + 100)};
    startGame(cols, rows, seed);
    NullView view;
    opponents::Field field(GameRecord);
    int captures = 0;
    while (GameRecord.FreeLands > 0) {
      const std::uint8_t side = GameRecord.BlueToMove == 1 ? BlueLand : RedLand;
      int c = 0, r = 0;
      if (scatter || !rng.chance(0.8) || !freeNextTo(rng, side, c, r)) randomFree(rng, c, r);
      const int tried = field.tryCapture(field.idx(c, r), side);
      const int before = side == BlueLand ? GameRecord.BlueLands : GameRecord.RedLands;
      hod(view, c, r);
      const int taken = field.play(field.idx(c, r));
      QCOMPARE(taken, (side == BlueLand ? GameRecord.BlueLands : GameRecord.RedLands) - before - 1);
      QCOMPARE(tried, taken);
      for (int cc = 1; cc <= cols; ++cc)
        for (int rr = 1; rr <= rows; ++rr) QCOMPARE(field.v[std::size_t(field.idx(cc, rr))], GameRecord.Cells[cc][rr]);
      QCOMPARE(field.lands[FreeLand], int(GameRecord.FreeLands));
      captures += taken > 0;
    }
    QVERIFY(captures > 0);
  }

  // Each opponent answers with a free land, early and late in a game.
  void opponentsAnswerWithAFreeLand_data() {
    QTest::addColumn<int>("player");
    QTest::addColumn<double>("taken");
    for (const auto p : {tournament::Player::Greedy, tournament::Player::AlphaBeta, tournament::Player::Uct})
      for (const double taken : {0.05, 0.5, 0.95})
        QTest::addRow("%s %.0f%%", tournament::nameOf(p), taken * 100) << int(p) << taken;
  }
  void opponentsAnswerWithAFreeLand() {
    QFETCH(int, player);
    QFETCH(double, taken);
    Rng rng(std::uint64_t(player * 10 + int(taken * 10)));
    randomPosition(rng, 9, 8, taken, false);
    if (GameRecord.FreeLands == 0) QSKIP("the game ended before");
    const auto before = std::make_unique<TGameRecord>(GameRecord);
    const Land l = tournament::choose(tournament::Player(player), rng, {4, 4});
    QVERIFY2(isFree(l), qPrintable(QStringLiteral("%1,%2").arg(l.col).arg(l.row)));
    QVERIFY(std::memcmp(before.get(), &GameRecord, sizeof GameRecord) == 0);
  }

  // On a large field whose lands around the last move are all taken, each opponent
  // still answers with a free land, from the rest of the field.
  void opponentsAnswerBeyondAFullWindow_data() {
    QTest::addColumn<int>("player");
    for (const auto p : {tournament::Player::Greedy, tournament::Player::AlphaBeta, tournament::Player::Uct})
      QTest::addRow("%s", tournament::nameOf(p)) << int(p);
  }
  void opponentsAnswerBeyondAFullWindow() {
    QFETCH(int, player);
    // Rows of blue and red lands (each reaching the edge) over the top 40 rows.
    std::string text;
    for (int r = 1; r <= 64; ++r) text += std::string(64, r > 40 ? '.' : r % 2 ? 'B' : 'R') + '\n';
    setPosition(text, true);
    Rng rng(7);
    const Land l = tournament::choose(tournament::Player(player), rng, {4, 4});
    QVERIFY2(isFree(l), qPrintable(QStringLiteral("%1,%2").arg(l.col).arg(l.row)));
  }

  // The pockets that any move of the side to move takes are taken ahead of its
  // move; the side to move stays, the other side's pockets stay.
  void takePocketsAheadOfTheMove() {
    install(fixture("........\n"
                    "..B...R.\n"
                    ".BRB.RBR\n"
                    "..B...R.\n"
                    "........"),
            true);
    SearchBoard board(GameRecord);
    QCOMPARE(board.takePockets(), 1);
    QCOMPARE(board.at(3, 3), std::uint8_t(BlueLand));
    QCOMPARE(board.at(7, 3), std::uint8_t(BlueLand));
    QCOMPARE(board.toMove(), std::uint8_t(BlueLand));
    QCOMPARE(board.lands(BlueLand), 6);
    QCOMPARE(board.lands(RedLand), 4);
    QCOMPARE(board.freeLands(), 30);
    QCOMPARE(board.takePockets(), 0);
    // Blue's land then takes nothing more; red's next land, anywhere, takes blue's
    // land in red's ring.
    QCOMPARE(board.play(1, 5), 0);
    QCOMPARE(board.play(1, 1), 1);
    QCOMPARE(board.at(7, 3), std::uint8_t(RedLand));
  }

  // A window of a board is a field of its own: the lands of the rectangle, counted.
  void windowIsAFieldOfItsOwn() {
    Rng rng(11);
    randomPosition(rng, 20, 15, 0.5, true);
    const SearchBoard board(GameRecord);
    const FieldRect w{4, 3, 13, 11};
    const SearchBoard window(board, w);
    QCOMPARE(window.cols(), 10);
    QCOMPARE(window.rows(), 9);
    QCOMPARE(window.toMove(), board.toMove());
    int count[4] = {0, 0, 0, 0};
    for (int c = 1; c <= 10; ++c)
      for (int r = 1; r <= 9; ++r) {
        QCOMPARE(window.at(c, r), board.at(w.c0 + c - 1, w.r0 + r - 1));
        ++count[window.at(c, r)];
      }
    QCOMPARE(window.lands(BlueLand), count[BlueLand]);
    QCOMPARE(window.lands(RedLand), count[RedLand]);
    QCOMPARE(window.freeLands(), count[FreeLand]);
    for (int c = 0; c <= 11; ++c) QCOMPARE(window.at(c, 0), std::uint8_t(NoLand));
  }

  // What the outlook counts for blue, against red: the lands held and what each
  // side walls in (a free land as its own, a land of the other side twice over).
  // The mirror, colours changed, counts the same for red.
  void outlook_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<double>("blue");
    // No free land in the open: the lands and the pocket alone.
    QTest::newRow("a free land walled in") << fixture("BBBR\nB.BR\nBBBR\nRRRR") << (8 - 7) + 1.0;
    QTest::newRow("a land of the other side walled in") << fixture("BBBR\nBRBR\nBBBR\nRRRR") << (8 - 8) + 2.0;
    QTest::newRow("a pocket at the edge is open") << fixture("BBBB\n.BRR\nBRRR\nBRRR") << 7 - 8 + 0.0;
    QTest::newRow("nested walls") << fixture("RRRRR\nRBBBR\nRB.BR\nRBBBR\nRRRRR")
                                  << (8 - 16) - 2 * 8 - 1 + 1.0;
    // Free lands in the open count for nobody, a wall from edge to edge or not.
    QTest::newRow("the open ground") << fixture("B..R\nB...\nB...\nB...") << 4 - 1 + 0.0;
    QTest::newRow("a wall across") << fixture(".B..\n.B..\n.B.R\n.B..") << 4 - 1 + 0.0;
  }
  void outlook() {
    QFETCH(QString, position);
    QFETCH(double, blue);
    Outlook o;
    install(position, true);
    QCOMPARE(o.standing(SearchBoard(GameRecord), BlueLand), blue);
    QCOMPARE(o.standing(SearchBoard(GameRecord), RedLand), -blue);
    QString mirror = position;
    for (QChar& ch : mirror) ch = ch == u'B' ? u'R' : ch == u'R' ? u'B' : ch;
    install(mirror, false);
    QCOMPARE(o.standing(SearchBoard(GameRecord), RedLand), blue);
  }

  // The open ground, where the levels count it: every free land that no side walls
  // in and that one side reaches in fewer side steps than the other (within the
  // reach) counts the weight for it. Blue's count, against red, with weight 1.
  void openGround_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("reach");
    QTest::addColumn<double>("blue");
    // Blue reaches 7 free lands first, red 5; the 3 ties count for nobody.
    QTest::newRow("nearer to blue") << fixture("BB....\n......\n.....R") << 1000 << (2 - 1) + 2.0;
    // Within one step blue reaches 3 lands, red 2, and the rest count for nobody.
    QTest::newRow("within one step") << fixture("BB....\n......\n.....R") << 1 << (2 - 1) + 1.0;
    // Red cannot walk through the wall: the column behind it is blue's.
    QTest::newRow("behind a wall") << fixture(".B..\n.B..\n.B.R\n.B..") << 1000 << (4 - 1) + 5.0;
    // A free land walled in counts once, as the pocket, and no more as open ground.
    QTest::newRow("a pocket is no open ground") << fixture("BBBR\nB.BR\nBBBR\nRRRR") << 1000 << (8 - 7) + 1.0;
  }
  void openGround() {
    QFETCH(QString, position);
    QFETCH(int, reach);
    QFETCH(double, blue);
    Outlook o;
    o.setOpenGround(1, reach);
    install(position, true);
    QCOMPARE(o.standing(SearchBoard(GameRecord), BlueLand), blue);
    QCOMPARE(o.standing(SearchBoard(GameRecord), RedLand), -blue);
  }

  // How the side to move judges a position with captures standing ready: a single
  // capture of the other side it stops, of two at once it loses a share of the
  // second; its own capture it takes, and the other side keeps a share of what it
  // can take then. Blue to move; `standing` is what the lands alone count.
  void judge_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<double>("standing");
    QTest::addColumn<double>("judged");
    QTest::newRow("nothing ready") << fixture("......\n.B....\n....R.\n......") << 0.0 << 0.0;
    QTest::newRow("one capture of the other side: stopped")
        << fixture("..........\n..R.......\n.RBR......\n..........\n..........") << 1.0 - 3 << 1.0 - 3;
    QTest::newRow("two captures of the other side: one kept")
        << fixture("..........\n..R....R..\n.RBR..RBR.\n..........\n..........") << 2.0 - 6 << 2.0 - 6 - 0.8;
    // Blue takes the red land (2 lands more, the red one walled in already counted
    // twice), after which red has nothing.
    QTest::newRow("an own capture taken")
        << fixture("..........\n..B.......\n.BRB......\n..........\n..........") << 3.0 - 1 << 5.0 - 0;
  }
  void judge() {
    QFETCH(QString, position);
    QFETCH(double, standing);
    QFETCH(double, judged);
    install(position, true);
    const SearchBoard board(GameRecord);
    Outlook o;
    QCOMPARE(o.standing(board, BlueLand), standing);
    QCOMPARE(o.judge(board), judged);
  }

  // What a side would capture by taking a land, told land by land on the board,
  // is the trial count, on every land of every kind of position, with pockets
  // standing and without.
  void captureIfIsTheTrialCount_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("taken");
    QTest::addColumn<bool>("scatter");
    int seed = 0;
    for (const auto& [cols, rows] : {std::pair{5, 5}, {8, 8}, {13, 9}, {20, 20}, {37, 50}})
      for (const double taken : {0.3, 0.6, 0.9})
        for (const bool scatter : {false, true})
          QTest::addRow("%dx%d %.0f%% %s #%d", cols, rows, taken * 100, scatter ? "scatter" : "builder", ++seed)
              << cols << rows << taken << scatter;
  }
  void captureIfIsTheTrialCount() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(double, taken);
    QFETCH(bool, scatter);
    Rng rng(std::uint64_t(cols * 100 + rows + int(taken * 10) + scatter));
    randomPosition(rng, cols, rows, taken, scatter);
    if (GameRecord.FreeLands == 0) QSKIP("the game ended before");
    SearchBoard board(GameRecord);
    board.findPockets();
    for (const std::uint8_t side : {BlueLand, RedLand}) {
      const std::uint16_t* counts = trialCounts(side);
      for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r) {
          if (GameRecord.Cells[c][r] != FreeLand) continue;
          const int want = counts[c * GridSize + r] == NoTrial ? 0 : counts[c * GridSize + r];
          QVERIFY2(board.captureIf(c, r, side) == want, qPrintable(QStringLiteral("%1 at %2,%3").arg(side).arg(c).arg(r)));
        }
    }
    QVERIFY(differences(board).isEmpty());
  }

  // Both levels take a capture, the larger one, and stop the other side's when that
  // is worth more.
  void tactics_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("blueToMove");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    const char* larger =
        "............\n"
        "..B.........\n"
        ".BRB........\n"
        "............\n"
        "............\n"
        "......BBB...\n"
        ".....BRRR...\n"
        "......BBB...\n"
        "............\n";
    const char* captureOverStop =
        "............\n"
        "..R.........\n"
        ".RBR........\n"
        "............\n"
        "............\n"
        "......BBB...\n"
        ".....BRRR...\n"
        "......BBB...\n"
        "............\n";
    const char* stopOverCapture =
        "............\n"
        "..B.........\n"
        ".BRB........\n"
        "............\n"
        "............\n"
        "......RRR...\n"
        ".....RBBB...\n"
        "......RRR...\n"
        "............\n";
    const char* blueAlone =
        "...........\n"
        "...........\n"
        "...........\n"
        "...........\n"
        ".....B.....\n"
        "....BR.....\n"
        ".....B.....\n"
        "...........\n"
        "...........\n";
    const char* redAlone =
        "...........\n"
        "...........\n"
        "...........\n"
        "...........\n"
        ".....R.....\n"
        "....RB.....\n"
        ".....R.....\n"
        "...........\n"
        "...........\n";
    for (const char* level : {"medium", "strong"}) {
      QTest::addRow("%s: the capture in the open", level) << fixture(blueAlone) << true << 7 << 6;
      QTest::addRow("%s: red captures", level) << fixture(redAlone) << false << 7 << 6;
      QTest::addRow("%s: the other side's capture stopped", level) << fixture(redAlone) << true << 7 << 6;
      QTest::addRow("%s: the larger of two captures", level) << fixture(larger) << true << 10 << 7;
      QTest::addRow("%s: a capture worth more than a stop", level) << fixture(captureOverStop) << true << 10 << 7;
      QTest::addRow("%s: a stop worth more than a capture", level) << fixture(stopOverCapture) << true << 10 << 7;
    }
  }
  void tactics() {
    QFETCH(QString, position);
    QFETCH(bool, blueToMove);
    QFETCH(int, col);
    QFETCH(int, row);
    const Level level = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("strong")) ? Level::Strong
                                                                                                        : Level::Medium;
    install(position, blueToMove);
    QCOMPARE(chooseLand(GameRecord, level), (Land{col, row}));
  }

  // On fields of every size and shape, early and late, whatever lies where, both
  // levels answer with a free land of the field; the game in progress is left as
  // it was.
  void alwaysAFreeLand_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("taken");
    QTest::addColumn<bool>("scatter");
    int seed = 0;
    for (const auto& [cols, rows] : {std::pair{4, 4}, {4, 9}, {9, 4}, {7, 7}, {13, 21}, {32, 32}, {49, 30}, {90, 90}})
      for (const double taken : {0.02, 0.4, 0.8, 0.97})
        for (const bool scatter : {false, true})
          QTest::addRow("%dx%d %.0f%% %s #%d", cols, rows, taken * 100, scatter ? "scatter" : "builder", ++seed)
              << cols << rows << taken << scatter;
  }
  void alwaysAFreeLand() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(double, taken);
    QFETCH(bool, scatter);
    Rng rng(std::uint64_t(cols * 1000 + rows * 10 + int(taken * 7) + scatter));
    randomPosition(rng, cols, rows, taken, scatter);
    if (GameRecord.FreeLands == 0) QSKIP("the game ended before");
    const auto before = std::make_unique<TGameRecord>(GameRecord);
    for (const Level level : {Level::Medium, Level::Strong}) {
      const Land l = chooseLand(GameRecord, level);
      QVERIFY2(isFree(l), qPrintable(QStringLiteral("%1,%2").arg(l.col).arg(l.row)));
    }
    QVERIFY(std::memcmp(before.get(), &GameRecord, sizeof GameRecord) == 0);
  }

  // Positions where few or odd lands are left.
  void answersInTightPlaces_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("blueToMove");
    QTest::newRow("one free land") << fixture("BBRR\nBRRB\nRB.B\nBBRR") << true;
    QTest::newRow("only inside the mover's wall") << fixture("BBBBB\nBB.BB\nBBBBB\nRRRRR") << false;
    QTest::newRow("only inside the other side's wall") << fixture("RRRRR\nRR.RR\nRRRRR\nBBBBB") << false;
    QTest::newRow("the mover has no land") << fixture("....\n.RR.\n.RR.\n....") << true;
    QTest::newRow("all free") << fixture("......\n......\n......\n......") << false;
    QTest::newRow("a corridor of one land") << fixture("BBBBBB\n.....B\nBBBB.B\nB....B\nBBBBBB") << false;
    // Larger than 13 x 13, where "Strong" tries only one land of its own wall and
    // none of the other side's.
    const auto walled = [](char outer, char inner) {
      QString rows;
      for (int r = 1; r <= 15; ++r) {
        for (int c = 1; c <= 15; ++c) {
          const bool centre = c == 8 && r == 8, ring = std::abs(c - 8) <= 1 && std::abs(r - 8) <= 1;
          rows += QLatin1Char(centre ? '.' : r == 15 ? 'R' : ring ? inner : outer);
        }
        rows += QLatin1Char('\n');
      }
      return rows;
    };
    QTest::newRow("15 x 15, only inside the mover's wall") << walled('B', 'B') << true;
    QTest::newRow("15 x 15, only inside the other side's wall") << walled('B', 'B') << false;
    QTest::newRow("15 x 15, inside both walls") << walled('R', 'B') << true;
  }
  void answersInTightPlaces() {
    QFETCH(QString, position);
    QFETCH(bool, blueToMove);
    install(position, blueToMove);
    for (const Level level : {Level::Medium, Level::Strong}) QVERIFY(isFree(chooseLand(GameRecord, level)));
  }

  // The choice depends on the position and the level only.
  void sameLandForTheSamePosition() {
    Rng rng(5);
    randomPosition(rng, 24, 18, 0.45, false);
    const auto position = std::make_unique<TGameRecord>(GameRecord);
    for (const Level level : {Level::Medium, Level::Strong}) {
      const Land first = chooseLand(*position, level);
      // Other searches in between, on other positions.
      Rng other(6);
      randomPosition(other, 30, 30, 0.6, true);
      chooseLand(GameRecord, Level::Strong);
      chooseLand(GameRecord, Level::Medium);
      QCOMPARE(chooseLand(*position, level), first);
    }
  }

  // A search told to stop gives up and names no land, on a field searched whole and
  // on one searched in windows.
  void stopGivesUp_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("24 x 24") << 24;
    QTest::newRow("100 x 100") << 100;
  }
  void stopGivesUp() {
    QFETCH(int, size);
    Rng rng(3);
    randomPosition(rng, size, size, 0.3, false);
    const std::atomic<bool> stop{true};
    for (const Level level : {Level::Medium, Level::Strong}) QCOMPARE(chooseLand(GameRecord, level, &stop), Land{});
  }

  // Near the end of a game on a small field, "Strong" plays a land that wins
  // whenever one does, both sides playing their best from there.
  void strongTakesTheWinAtTheEnd() {
    int won = 0;
    for (int seed = 1; seed <= 12; ++seed) {
      Rng rng{std::uint64_t(seed)};
      randomPosition(rng, 7, 7, (49.0 - 8) / 49, seed % 2 == 0);
      if (GameRecord.FreeLands == 0 || GameRecord.FreeLands > 9) continue;
      SearchBoard root(GameRecord);
      if (marginAtTheEnd(root) <= 0) continue;
      ++won;
      const Land l = chooseLand(GameRecord, Level::Strong);
      QVERIFY(isFree(l));
      SearchBoard after(root);
      after.play(l.col, l.row);
      QVERIFY2(-marginAtTheEnd(after) > 0, qPrintable(QStringLiteral("seed %1: %2,%3").arg(seed).arg(l.col).arg(l.row)));
    }
    QVERIFY2(won >= 3, qPrintable(QStringLiteral("%1 positions with a win").arg(won)));
  }

  // Near the end of a game on a small field where no land wins but a draw is
  // left, "Strong" plays a land that keeps the draw, both sides playing their best
  // from there (the field of 48 lands can end even).
  void strongKeepsTheDrawAtTheEnd() {
    int drawn = 0;
    for (int seed = 1; seed <= 40; ++seed) {
      Rng rng{std::uint64_t(seed)};
      randomPosition(rng, 8, 6, (48.0 - 7) / 48, seed % 2 == 0);
      if (GameRecord.FreeLands == 0 || GameRecord.FreeLands > 7) continue;
      SearchBoard root(GameRecord);
      if (marginAtTheEnd(root) != 0) continue;
      ++drawn;
      const Land l = chooseLand(GameRecord, Level::Strong);
      QVERIFY(isFree(l));
      SearchBoard after(root);
      after.play(l.col, l.row);
      QVERIFY2(-marginAtTheEnd(after) == 0, qPrintable(QStringLiteral("seed %1: %2,%3").arg(seed).arg(l.col).arg(l.row)));
    }
    QVERIFY2(drawn >= 3, qPrintable(QStringLiteral("%1 positions with a draw").arg(drawn)));
  }

  // A handful of games: "Strong" beats the one-move-ahead player, with either
  // colour and either side moving first, on 8 x 8 (with the sanitizers, a game of
  // "Strong" takes minutes: this is the dearest test of the command). The full
  // tournament, on every field, is bench/tournament.
  void strongBeatsTheOneMovePlayer() {
    tournament::Score score;
    for (const bool blueFirst : {true, false}) {
      tournament::Setup s;
      s.cols = s.rows = 8;
      s.blueFirst = blueFirst;
      s.seed = 8;
      tournament::match(s, tournament::Player::Strong, tournament::Player::OneMove, score);
    }
    QCOMPARE(score.games(), 4);
    QVERIFY2(score.wins >= 3 && score.losses == 0,
             qPrintable(QStringLiteral("%1 won, %2 drawn, %3 lost").arg(score.wins).arg(score.draws).arg(score.losses)));
  }
};

ORV_TEST(TestStrongerLevels)
#include "tst_strongerlevels.moc"
