// The computer's choice on small positions drawn as text, and what it leaves behind;
// the trial counts on shapes where a taken land encloses or splits several parts.
// Every expectation is also checked against the literal search, and every row of
// the tables is run with the counts found each way the search can find them.

#include <QtTest/QtTest>

#include "SearchCompare.h"
#include "common/TestMain.h"

using namespace searchpos;

namespace {

enum Stage : int { Own, Persons, Near };

QString fixture(const char* rows) { return QString::fromLatin1(rows); }

void install(const QString& text, bool blueToMove) { setPosition(text.toStdString(), blueToMove); }

// Whether EdgeMarks are as the open-area flood of `person` leaves them from the rest
// state. Runs that flood, so Mover becomes the person's side.
bool marksShowOpenArea(std::uint8_t person) {
  static std::uint8_t left[GridSize][GridSize];
  std::memcpy(left, EdgeMarks, sizeof left);
  resmarks();
  literal::setSide(person);
  literal::openArea();
  return std::memcmp(left, EdgeMarks, sizeof left) == 0;
}

// The fixture in a corner of a larger field of free lands: the top left one, or the
// bottom right one. The edges along that corner stay; the others move away.
QString inLargeField(const QString& text, int size, bool bottomRight) {
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const int width = int(lines.first().size());
  QStringList field;
  for (int r = 0; r < size; ++r) {
    const int k = bottomRight ? r - (size - int(lines.size())) : r;
    const QString row = k >= 0 && k < lines.size() ? lines[k] : QString(width, QLatin1Char('.'));
    const QString free(size - width, QLatin1Char('.'));
    field << (bottomRight ? free + row : row + free);
  }
  return field.join(QLatin1Char('\n'));
}

}  // namespace

class SearchChoice : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    resetGameState();
    TrialSpace::ofThisThread().force({});
  }

  void choice_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("blueToMove");  // the computer's side
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("stage");  // Own capture, Person's capture or Near (no capture)

    QTest::newRow("capture of the land between three") << fixture(
        ".....\n"
        "..B..\n"
        ".BRB.\n"
        ".....\n"
        ".....") << true << 3 << 4 << int(Own);
    QTest::newRow("equal captures: lower column") << fixture(
        "..B...B..\n"
        ".B.B.B.B.\n"
        ".BRB.BRB.\n"
        ".B.B.B.B.\n"
        ".........") << true << 3 << 5 << int(Own);
    QTest::newRow("equal captures: lower row") << fixture(
        "..BBB..\n"
        "...R.B.\n"
        "..BBB..\n"
        "..BBB..\n"
        "...R.B.\n"
        "..BBB..\n"
        ".......") << true << 2 << 2 << int(Own);
    QTest::newRow("larger capture later in scan order") << fixture(
        "..B...B..\n"
        ".B.B.B.B.\n"
        ".BRB.BRB.\n"
        ".B.B.B.B.\n"
        ".....B.B.\n"
        ".........") << true << 7 << 6 << int(Own);
    QTest::newRow("red captures too") << fixture(
        ".....\n"
        "..R..\n"
        ".RBR.\n"
        ".....\n"
        ".....") << false << 3 << 4 << int(Own);
    QTest::newRow("the person's capture occupied") << fixture(
        ".BB..\n"
        "..RB.\n"
        ".BB..\n"
        ".....\n"
        ".....") << false << 1 << 2 << int(Persons);
    // A pocket already enclosed counts in every trial: the first land tried wins.
    QTest::newRow("the person's earlier enclosure") << fixture(
        ".BB..\n"
        "B.RB.\n"
        ".BB..\n"
        ".....\n"
        ".....") << false << 1 << 1 << int(Persons);
    QTest::newRow("near: two lands of the computer, at once") << fixture(
        ".....\n"
        ".....\n"
        "..RR.\n"
        ".....\n"
        "....B") << false << 3 << 2 << int(Near);
    QTest::newRow("near: one land, the last in scan order") << fixture(
        ".......\n"
        ".......\n"
        "...R...\n"
        ".......\n"
        "......B") << false << 4 << 2 << int(Near);
    QTest::newRow("near: three of the person's lands exclude") << fixture(
        "......\n"
        "..B...\n"
        ".B.R..\n"
        "..BR..\n"
        "......\n"
        "......") << false << 4 << 2 << int(Near);
    QTest::newRow("near: four of the person's lands exclude") << fixture(
        "......\n"
        "..B...\n"
        ".B.B..\n"
        "..BR..\n"
        "......\n"
        "......") << false << 1 << 1 << int(Near);
    QTest::newRow("near: no exclusion in the outermost column") << fixture(
        ".....\n"
        "B....\n"
        ".B...\n"
        "BR...\n"
        ".....") << false << 1 << 3 << int(Near);
    QTest::newRow("near: none, the first open land") << fixture(
        "RB...\n"
        "BB...\n"
        ".....\n"
        ".....") << false << 1 << 3 << int(Near);
    QTest::newRow("near: none, every land enclosed, the last land") << fixture(
        "BBBBBB\n"
        "B..B.B\n"
        "BBBBBB\n"
        "RRRRRR") << false << 5 << 2 << int(Near);
    QTest::newRow("near: lands enclosed by the person are passed over") << fixture(
        ".BB...\n"
        "B..B..\n"
        "B..B..\n"
        ".BBR..\n"
        "......\n"
        "......") << false << 1 << 1 << int(Near);
  }

  // The land chosen, and the state left for the caller: the field and the counts as
  // on entry, the turn flipped, Mover the computer's side after its own capture and
  // the person's otherwise, the marks at rest after a capture, otherwise the open
  // area of the person flooded (EdgeMarks 0) and FillMarks at rest.
  void choice() {
    QFETCH(QString, position);
    QFETCH(bool, blueToMove);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, stage);
    install(position, blueToMove);
    static searchcmp::State before;
    before.save();

    literal::poisk();
    QCOMPARE(QPoint(BestCol, BestRow), QPoint(col, row));
    for (const searchcmp::Strategy& way : searchcmp::strategies()) {
      const searchcmp::Forced forced(way);
      before.load();
      poisk();
      QCOMPARE(QPoint(BestCol, BestRow), QPoint(col, row));

      QCOMPARE(GameRecord.BlueToMove, std::uint8_t(blueToMove ? 0 : 1));
      QCOMPARE(std::memcmp(GameRecord.Cells, before.cells, before.span()), 0);
      const std::uint8_t computer = blueToMove ? BlueLand : RedLand;
      const std::uint8_t person = blueToMove ? RedLand : BlueLand;
      QCOMPARE(Mover, stage == Own ? computer : person);
      QCOMPARE(Opponent, stage == Own ? person : computer);
      for (int c = 1; c <= GameRecord.ColCount; ++c)
        for (int r = 1; r <= GameRecord.RowCount; ++r) QCOMPARE(FillMarks[c][r], std::uint8_t(1));
      if (stage != Near) {
        for (int c = 1; c <= GameRecord.ColCount; ++c)
          for (int r = 1; r <= GameRecord.RowCount; ++r) QCOMPARE(EdgeMarks[c][r], std::uint8_t(1));
      } else {
        QVERIFY(marksShowOpenArea(person));
      }
      QCOMPARE(GameRecord.Cells[col][row], std::uint8_t(FreeLand));
    }
  }

  // A new 10 x 10 game against the computer: the person takes (4, 4); no land
  // captures anything for either side, and of the four lands next to one red land
  // (below, right or below-right) the last in scan order is (6, 4).
  void newGameAnswer() {
    NewGame g;
    g.Cols = g.Rows = 10;
    g.BlueFirst = true;
    g.GameType = 1;
    g.LandsPerSide = 2;
    newpos(g);
    NullView view;
    hod(view, 4, 4);
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(0));
    for (std::uint8_t side : {BlueLand, RedLand}) {
      const std::uint16_t* counts = trialCounts(side);
      for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r)
          if (counts[c * GridSize + r] != NoTrial) QCOMPARE(counts[c * GridSize + r], std::uint16_t(0));
    }

    poisk();
    QCOMPARE(QPoint(BestCol, BestRow), QPoint(6, 4));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
    // What the turn flow does next.
    resmarks();
    GameRecord.BlueToMove ^= 1;
    hod(view, BestCol, BestRow);
    QCOMPARE(GameRecord.Cells[6][4], std::uint8_t(RedLand));
    QCOMPARE(GameRecord.RedLands, std::uint16_t(3));
    QCOMPARE(GameRecord.BlueLands, std::uint16_t(3));
    QCOMPARE(GameRecord.BlueToMove, std::uint8_t(1));
  }

  // The computer's capture, played by the turn flow: the red land passes to blue.
  void captureIsPlayed() {
    install(fixture(
                ".....\n"
                "..B..\n"
                ".BRB.\n"
                ".....\n"
                "....."),
            true);
    QCOMPARE(trialCounts(BlueLand)[3 * GridSize + 4], std::uint16_t(1));
    poisk();
    resmarks();
    GameRecord.BlueToMove ^= 1;
    NullView view;
    hod(view, BestCol, BestRow);
    QCOMPARE(GameRecord.Cells[3][3], std::uint8_t(BlueLand));
    QCOMPARE(GameRecord.BlueLands, std::uint16_t(5));
    QCOMPARE(GameRecord.RedLands, std::uint16_t(0));
    QCOMPARE(GameRecord.FreeLands, std::uint16_t(20));
  }

  // Positions where taking a land encloses or splits several parts at once.
  void trialCount_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("blue");  // the trying side
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");  // -1: not tried

    const QString split = fixture(
        "BBBBBB.\n"
        "BR...B.\n"
        "BBBBBB.\n"
        ".......");
    QTest::newRow("inside a pocket: the enemy's piece keeps counting") << split << true << 4 << 2 << 2;
    QTest::newRow("inside a pocket: next to the enemy") << split << true << 3 << 2 << 1;
    QTest::newRow("inside a pocket: at its end") << split << true << 5 << 2 << 3;
    QTest::newRow("outside: the pocket counts") << split << true << 7 << 2 << 4;
    QTest::newRow("inside a pocket held at corners only") << fixture(
        "BBBBBB\n"
        "BRBBBB\n"
        "BB.BBB\n"
        "BBB.BB\n"
        "BBBBBB") << true << 3 << 3 << 1;

    const char* twoParts =
        "..B.B..\n"
        ".B...B.\n"
        ".B.BRB.\n"
        "..B..B.\n"
        "...BB..\n"
        ".......";
    QTest::newRow("two parts cut off, joined at a corner") << fixture(twoParts) << true << 4 << 2 << 6;
    QTest::newRow("a part joining a free pocket at a corner") << fixture(
        "..B.B..\n"
        ".BB..B.\n"
        ".B.BRB.\n"
        "..B..B.\n"
        "...BB..\n"
        ".......") << true << 4 << 2 << 5;
    const QString joinEnemy = fixture(
        "..B.B..\n"
        ".BB..B.\n"
        ".BRBRB.\n"
        "..B..B.\n"
        "...BB..\n"
        ".......");
    QTest::newRow("a part joining a pocket with an enemy, counted once") << joinEnemy << true << 4 << 2 << 5;
    QTest::newRow("an edge land enclosing a corridor and its pocket") << joinEnemy << true << 4 << 1 << 6;
    QTest::newRow("enclosing nothing new: the pocket alone") << joinEnemy << true << 1 << 2 << 1;
    QTest::newRow("a pocket touching two enclosed parts and an open one") << fixture(
        "B...B.\n"
        ".B.B.B\n"
        "...RB.\n"
        "RBRB.B\n"
        "B.B.B.\n"
        ".B.B.B\n"
        "B.B.B.\n"
        "BBRBRB") << true << 3 << 3 << 10;
    QTest::newRow("pockets touching several parts") << fixture(
        "B.B.B.B\n"
        ".BBB.BB\n"
        "B.B.B.B\n"
        ".B.B.B.\n"
        "BBB.BBB\n"
        ".B.B.B.\n"
        "B.BRB..\n"
        ".B..R..\n"
        "B.B.BRB") << true << 4 << 8 << 12;
    QTest::newRow("two parts that meet only through a pocket") << fixture(
        "BBBBBBB\n"
        "B..B..B\n"
        "B.BRB.B\n"
        "B..B..B\n"
        "BB...BB\n"
        "BBB.BBB\n"
        ".......") << true << 4 << 5 << 13;
    QTest::newRow("two parts meeting at a corner far from the land") << fixture(
        "BBB.BBB\n"
        "B.....B\n"
        "B.BBB.B\n"
        "B..BB.B\n"
        "BBB..RB\n"
        "BBBBBBB") << true << 4 << 2 << 12;
    QTest::newRow("one wall around a land parting three ways") << fixture(
        ".........\n"
        ".BBB.BBB.\n"
        ".BR...RB.\n"
        ".B..B..B.\n"
        ".BBB.BBB.\n"
        ".........") << true << 5 << 3 << 8;
    QTest::newRow("an edge land parting the edge from a room") << fixture(
        ".BB.BB.\n"
        ".BR.RB.\n"
        ".BBBBB.\n"
        ".......") << true << 4 << 1 << 3;
    QTest::newRow("red trying") << fixture(
        "..R.R..\n"
        ".R...R.\n"
        ".R.RBR.\n"
        "..R..R.\n"
        "...RR..\n"
        ".......") << false << 4 << 2 << 6;
    QTest::newRow("not tried: one land of the side around") << fixture(twoParts) << true << 1 << 6 << -1;
    QTest::newRow("not tried: not free") << fixture(twoParts) << true << 3 << 1 << -1;
    // Fields without the other side, or without a land to try, at every size of a
    // column's chunk of eight rows.
    const QString noEnemy = fixture(
        "..B.B..\n"
        ".B...B.\n"
        ".B.B.B.\n"
        "..B..B.\n"
        "...BB..\n"
        ".......\n"
        ".......\n"
        ".......\n"
        "..B.B..");
    QTest::newRow("no enemy land: a closing land counts 0") << noEnemy << true << 4 << 2 << 0;
    QTest::newRow("no enemy land: in the ninth row") << noEnemy << true << 4 << 9 << 0;
    QTest::newRow("no enemy land: the other side tries nothing") << noEnemy << false << 4 << 2 << -1;
  }

  void trialCount() {
    QFETCH(QString, position);
    QFETCH(bool, blue);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, count);
    install(position, true);
    const std::uint16_t expected = count < 0 ? NoTrial : std::uint16_t(count);
    for (const searchcmp::Strategy& way : searchcmp::strategies()) {
      const searchcmp::Forced forced(way);
      QCOMPARE(trialCounts(blue ? BlueLand : RedLand)[col * GridSize + row], expected);
    }
    literal::trialCounts(blue ? BlueLand : RedLand, searchcmp::literalCounts);
    QCOMPARE(searchcmp::literalCounts[col * GridSize + row], expected);
    QCOMPARE(searchpos::positionText(), position.toStdString());  // the field is untouched
  }

  // The same shapes among many free lands, where the search tries the few lands
  // that enclose something one by one instead of walking the field (and every
  // other way, compared with the literal search).
  void trialCountInALargeField_data() { trialCount_data(); }
  void trialCountInALargeField() {
    QFETCH(QString, position);
    for (const bool bottomRight : {false, true}) {
      install(inLargeField(position, 48, bottomRight), true);
      const QString fault = searchcmp::compareCounts();
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
  }
};
ORV_TEST(SearchChoice)

#include "tst_search.moc"
