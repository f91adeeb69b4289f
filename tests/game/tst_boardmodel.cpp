// The board model: a new game's position, the ring and the rest state of the mark
// grids, the names, and the check of a record from outside. (The record's bytes in a
// saved file are the platform tests'.)

#include <QtTest/QtTest>

#include <cstring>
#include <memory>
#include <random>

#include "common/TestMain.h"
#include "Positions.h"
#include "game/Rules.h"

using namespace testpos;

namespace {

// "2,2 3,3" -> the list of cells.
QList<QPoint> cells(const QString& text) {
  QList<QPoint> out;
  for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList cr = item.split(QLatin1Char(','));
    out << QPoint(cr[0].toInt(), cr[1].toInt());
  }
  return out;
}

// Plays random free lands until the game ends or `moves` have been played.
void playRandom(GameView& view, std::mt19937& rng, int moves) {
  for (int i = 0; i < moves && GameRecord.FreeLands > 0; ++i) {
    std::vector<std::pair<int, int>> free;
    for (int c = 1; c <= GameRecord.ColCount; ++c)
      for (int r = 1; r <= GameRecord.RowCount; ++r)
        if (GameRecord.Cells[c][r] == FreeLand) free.emplace_back(c, r);
    const auto [c, r] = free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(rng)];
    hod(view, c, r);
  }
}

}  // namespace

class TestNewGame : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void newpos_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("blueFirst");
    QTest::addColumn<int>("gameType");
    QTest::addColumn<int>("lands");
    QTest::addColumn<QString>("blue");
    QTest::addColumn<QString>("red");
    QTest::addColumn<int>("blueToMove");
    QTest::addColumn<int>("freeLands");

    QTest::newRow("4x4 one land each, blue first") << 4 << 4 << true << 0 << 1 << "2,2" << "3,2" << 1 << 14;
    QTest::newRow("4x4 two lands, red first") << 4 << 4 << false << 0 << 2 << "2,2 3,3" << "3,2 2,3" << 0 << 12;
    QTest::newRow("4x4 two lands, red first, computer")
        << 4 << 4 << false << 1 << 2 << "2,2 3,3" << "3,2 2,3 2,1" << 1 << 11;
    QTest::newRow("4x4 two lands, blue first, computer") << 4 << 4 << true << 1 << 2 << "2,2 3,3" << "3,2 2,3" << 1 << 12;
    QTest::newRow("6x6 one land, red first, computer") << 6 << 6 << false << 1 << 1 << "3,3" << "4,3 3,2" << 1 << 33;
    QTest::newRow("5x7 odd sizes") << 5 << 7 << true << 0 << 2 << "2,3 3,4" << "3,3 2,4" << 1 << 31;
    QTest::newRow("254x4 thin") << 254 << 4 << true << 0 << 2 << "127,2 128,3" << "128,2 127,3" << 1 << 1012;
    QTest::newRow("254x254") << 254 << 254 << true << 0 << 2 << "127,127 128,128" << "128,127 127,128" << 1 << 64512;
  }

  void newpos() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(bool, blueFirst);
    QFETCH(int, gameType);
    QFETCH(int, lands);
    QFETCH(QString, blue);
    QFETCH(QString, red);
    QFETCH(int, blueToMove);
    QFETCH(int, freeLands);

    // Whatever an earlier game left: codes everywhere, marks lowered, options set.
    std::memset(GameRecord.Cells, BlueLand, sizeof GameRecord.Cells);
    std::memset(EdgeMarks, 0, sizeof EdgeMarks);
    std::memset(FillMarks, 0, sizeof FillMarks);
    GameRecord.BlueName.assign("Ann");
    GameRecord.RedName.assign("Bob");
    GameRecord.SoundOn = 1;
    GameRecord.RussianUI = 1;
    GameRecord.LargeCells = 0;

    ::newpos(NewGame{cols, rows, blueFirst, std::uint8_t(gameType), lands});

    const TGameRecord& G = GameRecord;
    QCOMPARE(int(G.ColCount), cols);
    QCOMPARE(int(G.RowCount), rows);
    QCOMPARE(int(G.GameType), gameType);
    QCOMPARE(int(G.BlueToMove), blueToMove);
    const QList<QPoint> blues = cells(blue), reds = cells(red);
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
        const int want = blues.contains(QPoint(c, r)) ? BlueLand : reds.contains(QPoint(c, r)) ? RedLand : FreeLand;
        QVERIFY2(G.Cells[c][r] == want, qPrintable(cellName(c, r)));
      }
    QCOMPARE(int(G.BlueLands), int(blues.size()));
    QCOMPARE(int(G.RedLands), int(reds.size()));
    QCOMPARE(int(G.FreeLands), freeLands);
    QCOMPARE(invariantFault(), QString());  // ring 0, counts, marks at rest

    // The options and names are the callers' business.
    QCOMPARE(QString::fromStdString(G.BlueName.str()), QStringLiteral("Ann"));
    QCOMPARE(QString::fromStdString(G.RedName.str()), QStringLiteral("Bob"));
    QCOMPARE(int(G.SoundOn), 1);
    QCOMPARE(int(G.RussianUI), 1);
    QCOMPARE(int(G.LargeCells), 0);
  }

  // A smaller game after a larger one: the new ring and the rest state hold for the
  // new field; the cells beyond keep the older game's codes and the rules never read
  // or write them, whatever they and their marks hold.
  void smallerGameAfterLarger() {
    std::mt19937 rng(7);
    CountingView quiet;
    ::newpos(NewGame{20, 20, true, 0, 2});
    playRandom(quiet, rng, 150);
    // Marks beyond the coming ring raised, so that a flood leaking past it would run on.
    std::memset(EdgeMarks, 1, sizeof EdgeMarks);
    std::memset(FillMarks, 1, sizeof FillMarks);

    TGameRecord before;
    std::memcpy(&before, &GameRecord, sizeof before);
    ::newpos(NewGame{6, 6, true, 0, 2});
    QCOMPARE(invariantFault(), QString());
    for (int c = 0; c < GridSize; ++c)
      for (int r = 0; r < GridSize; ++r)
        if (c > 7 || r > 7) QVERIFY2(GameRecord.Cells[c][r] == before.Cells[c][r], qPrintable(cellName(c, r)));
    const TGameRecord leftOver = GameRecord;

    // The same moves on a clean record give the same game, move for move.
    std::mt19937 rngA(11), rngB(11);
    RecordingView dirtyView, cleanView;
    playRandom(dirtyView, rngA, 36);
    const QString dirtyEnd = position();
    QCOMPARE(invariantFault(), QString());
    for (int c = 0; c < GridSize; ++c)
      for (int r = 0; r < GridSize; ++r)
        if (c > 7 || r > 7) QVERIFY2(GameRecord.Cells[c][r] == leftOver.Cells[c][r], qPrintable(cellName(c, r)));

    resetGameState();
    ::newpos(NewGame{6, 6, true, 0, 2});
    playRandom(cleanView, rngB, 36);
    QCOMPARE(position(), dirtyEnd);
    QCOMPARE(dirtyView.log, cleanView.log);
    QVERIFY(dirtyView.outside.isEmpty());
  }
};

class TestNames : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void names_data() {
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("chars");  // the first bytes of the 20 after the call

    QTest::newRow("empty") << QByteArray("Bob") << QByteArray("") << QByteArray("") << QByteArray("Bob");
    QTest::newRow("short over longer") << QByteArray("Bobby") << QByteArray("Al") << QByteArray("Al") << QByteArray("Alb");
    QTest::newRow("twenty") << QByteArray() << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOPQRST")
                            << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("too long is cut") << QByteArray() << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY")
                                     << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("code page bytes") << QByteArray() << QByteArray("\xC0\xED\xFF") << QByteArray("\xC0\xED\xFF")
                                     << QByteArray("\xC0\xED\xFF");
  }

  void names() {
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, chars);
    TShortName n;
    std::memset(&n, 0, sizeof n);
    n.assign(earlier.toStdString());
    n.assign(name.toStdString());
    QCOMPARE(int(n.Length), int(kept.size()));
    QCOMPARE(QByteArray::fromStdString(n.str()), kept);
    // Bytes past the length keep what was there, as saved files hold them.
    QCOMPARE(QByteArray(n.Chars, int(chars.size())), chars);
  }

  // A length byte from a damaged file never makes the name reach past its 20 bytes.
  void nameLengthBeyondTwenty() {
    TShortName n;
    std::memset(n.Chars, 'x', sizeof n.Chars);
    n.Length = 200;
    QCOMPARE(n.str(), std::string(20, 'x'));
  }
};

class TestCheckRecord : public QObject {
  Q_OBJECT

  // A sound 8 x 6 game some moves in.
  static void soundGame() {
    resetGameState();
    ::newpos(NewGame{8, 6, true, 0, 2});
    std::mt19937 rng(3);
    CountingView quiet;
    playRandom(quiet, rng, 20);
  }

 private slots:
  void soundRecordPasses_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("moves");
    QTest::newRow("new 4x4") << 4 << 4 << 0;
    QTest::newRow("8x6 in play") << 8 << 6 << 20;
    QTest::newRow("7x5 played out") << 7 << 5 << 100;
    QTest::newRow("254x254 new") << 254 << 254 << 0;
    QTest::newRow("254x4 in play") << 254 << 4 << 300;
  }

  void soundRecordPasses() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, moves);
    resetGameState();
    ::newpos(NewGame{cols, rows, true, 0, 2});
    std::mt19937 rng(5);
    CountingView quiet;
    playRandom(quiet, rng, moves);
    QCOMPARE(CheckRecord(GameRecord), RecordFault::None);
  }

  // Codes beyond the ring are a larger earlier game's leftovers, saved with the record.
  void leftoversBeyondTheRingPass() {
    soundGame();
    GameRecord.Cells[9][9] = 2;
    GameRecord.Cells[200][3] = 7;
    GameRecord.Cells[3][255] = 1;
    QCOMPARE(CheckRecord(GameRecord), RecordFault::None);
  }

  void faults_data() {
    QTest::addColumn<QString>("fault");
    for (const char* f : {"255 columns", "255 rows", "3 columns", "3 rows", "0 columns",
                          "ring cell (0,3) is 1", "ring cell (9,7) is 3", "ring cell (4,0) is 2",
                          "ring cell (5,7) is 1", "ring cell (0,0) is 3",
                          "field cell 0", "field cell 4", "field cell 255",
                          "blue count +1", "red count -1", "free count +1", "blue +1 and free -1",
                          "blue name length 21", "red name length 21", "blue name length 255",
                          "SoundOn 2", "RussianUI 2", "BlueToMove 2", "BlueToMove 255", "LargeCells 2",
                          "GameType 2", "GameType 255"})
      QTest::newRow(f) << QString::fromLatin1(f);
  }

  void faults() {
    QFETCH(QString, fault);
    soundGame();
    // On the heap with nothing after it, so that a read past the grid is caught.
    auto rec = std::make_unique<TGameRecord>(GameRecord);
    TGameRecord& R = *rec;
    const QRegularExpression ring(QStringLiteral("^ring cell \\((\\d+),(\\d+)\\) is (\\d)$"));
    const auto m = ring.match(fault);
    RecordFault want = RecordFault::None;
    if (fault == QLatin1String("255 columns")) { R.ColCount = 255; want = RecordFault::Columns; }
    else if (fault == QLatin1String("255 rows")) { R.RowCount = 255; want = RecordFault::Rows; }
    else if (fault == QLatin1String("3 columns")) { R.ColCount = 3; want = RecordFault::Columns; }
    else if (fault == QLatin1String("3 rows")) { R.RowCount = 3; want = RecordFault::Rows; }
    else if (fault == QLatin1String("0 columns")) { R.ColCount = 0; want = RecordFault::Columns; }
    else if (m.hasMatch()) { R.Cells[m.captured(1).toInt()][m.captured(2).toInt()] = std::uint8_t(m.captured(3).toInt()); want = RecordFault::Ring; }
    else if (fault == QLatin1String("field cell 0")) { R.Cells[4][3] = 0; want = RecordFault::LandCode; }
    else if (fault == QLatin1String("field cell 4")) { R.Cells[8][6] = 4; want = RecordFault::LandCode; }
    else if (fault == QLatin1String("field cell 255")) { R.Cells[1][1] = 255; want = RecordFault::LandCode; }
    else if (fault == QLatin1String("blue count +1")) { ++R.BlueLands; want = RecordFault::Counts; }
    else if (fault == QLatin1String("red count -1")) { --R.RedLands; want = RecordFault::Counts; }
    else if (fault == QLatin1String("free count +1")) { ++R.FreeLands; want = RecordFault::Counts; }
    else if (fault == QLatin1String("blue +1 and free -1")) { ++R.BlueLands; --R.FreeLands; want = RecordFault::Counts; }
    else if (fault == QLatin1String("blue name length 21")) { R.BlueName.Length = 21; want = RecordFault::BlueName; }
    else if (fault == QLatin1String("red name length 21")) { R.RedName.Length = 21; want = RecordFault::RedName; }
    else if (fault == QLatin1String("blue name length 255")) { R.BlueName.Length = 255; want = RecordFault::BlueName; }
    else if (fault == QLatin1String("SoundOn 2")) { R.SoundOn = 2; want = RecordFault::Flags; }
    else if (fault == QLatin1String("RussianUI 2")) { R.RussianUI = 2; want = RecordFault::Flags; }
    else if (fault == QLatin1String("BlueToMove 2")) { R.BlueToMove = 2; want = RecordFault::Flags; }
    else if (fault == QLatin1String("BlueToMove 255")) { R.BlueToMove = 255; want = RecordFault::Flags; }
    else if (fault == QLatin1String("LargeCells 2")) { R.LargeCells = 2; want = RecordFault::Flags; }
    else if (fault == QLatin1String("GameType 2")) { R.GameType = 2; want = RecordFault::Flags; }
    else if (fault == QLatin1String("GameType 255")) { R.GameType = 255; want = RecordFault::Flags; }
    else QFAIL("unknown case");
    // The check names the fault made (a land of an unknown code, which breaks the
    // counts as well, by its code).
    QCOMPARE(CheckRecord(R), want);
  }

  // The largest sizes a damaged file can name: the check stops at the size and reads
  // nothing past the record (the record is on the heap, where a sanitizer sees it).
  void extremeSizesNeverReadOutside_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::newRow("255x255") << 255 << 255;
    QTest::newRow("254x255") << 254 << 255;
    QTest::newRow("255x254") << 255 << 254;
    QTest::newRow("0x0") << 0 << 0;
  }

  void extremeSizesNeverReadOutside() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    auto rec = std::make_unique<TGameRecord>();
    std::memset(rec.get(), 0, sizeof *rec);
    rec->ColCount = std::uint8_t(cols);
    rec->RowCount = std::uint8_t(rows);
    QVERIFY(!SoundRecord(*rec));
  }

  // The largest sound field: its ring runs along the last column and row of the grid.
  void largestFieldRingIsChecked() {
    resetGameState();
    ::newpos(NewGame{254, 254, true, 0, 2});
    auto rec = std::make_unique<TGameRecord>(GameRecord);
    QCOMPARE(CheckRecord(*rec), RecordFault::None);
    rec->Cells[255][255] = 3;
    QVERIFY(!SoundRecord(*rec));
    rec->Cells[255][255] = 0;
    rec->Cells[100][255] = 1;
    QVERIFY(!SoundRecord(*rec));
  }
};

ORV_TEST(TestNewGame)
ORV_TEST(TestNames)
ORV_TEST(TestCheckRecord)

#include "tst_boardmodel.moc"
