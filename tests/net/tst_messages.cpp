// The hand-over messages as they travel: the texts of a game's state and of a
// move, and a whole game sent message by message and read back in the same order.
// (What the stages do with texts that no copy sends is in tst_protocol.)

#include <QtTest/QtTest>

#include <cstring>
#include <memory>
#include <random>

#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "net/HandOverMessages.h"

using namespace handover;

namespace {

std::unique_ptr<TGameRecord> emptyRecord() {
  auto g = std::make_unique<TGameRecord>();
  std::memset(g.get(), 0, sizeof *g);
  return g;
}

}  // namespace

class TestHandOverMessages : public QObject {
  Q_OBJECT
 private slots:
  // A few messages as they go on the wire.
  void examples() {
    auto g = emptyRecord();
    g->ColCount = 10;
    g->RowCount = 8;
    g->BlueLands = g->RedLands = 2;
    g->SoundOn = g->BlueToMove = g->LargeCells = 1;
    QCOMPARE(StateHeader(*g), QByteArray("i1110A0800020002"));
    QCOMPARE(MoveMessage(10, 12), QByteArray("h0A0C"));
    QCOMPARE(Request("192.168.1.20"), QByteArray("p192.168.1.20"));
    QCOMPARE(Reply("10.0.0.7"), QByteArray("r10.0.0.7"));
    g->BlueName.assign("");
    QCOMPARE(NameMessage(g->BlueName), QByteArray("i"));
  }

  // A board row packs two cells into one character: column k in its low two bits,
  // column k + 128 in the next two, above the blank.
  void boardRowPacking() {
    auto g = emptyRecord();
    g->Cells[0][3] = FreeLand;    // ' ' + 3
    g->Cells[128][3] = RedLand;   // + 4 * 2
    g->Cells[1][3] = BlueLand;    // ' ' + 1
    g->Cells[255][3] = FreeLand;  // column 127: ' ' + 4 * 3
    g->Cells[5][4] = RedLand;     // another row
    const QByteArray row = BoardRow(*g, 3);
    QCOMPARE(row.size(), 129);
    QCOMPARE(row[0], 'i');
    QCOMPARE(row[1], char(32 + 3 + 8));
    QCOMPARE(row[2], char(32 + 1));
    QCOMPARE(row[128], char(32 + 12));
    QCOMPARE(row.mid(3, 125), QByteArray(125, ' '));
    auto back = emptyRecord();
    QVERIFY(ReadBoardRow(row, 3, *back));
    for (int c = 0; c < GridSize; ++c) QCOMPARE(back->Cells[c][3], g->Cells[c][3]);
    QCOMPARE(back->Cells[5][4], std::uint8_t(0));  // only the row named
  }

  // A header is read in either case of digit, and a flag character other than 1
  // reads as 0.
  void headerReading_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("flags");  // sound, blue to move, large cells as bits 2, 1, 0
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("blue");
    QTest::newRow("upper case") << QByteArray("i1110A080002000A") << 7 << 10 << 2;
    QTest::newRow("lower case") << QByteArray("i010fe0a00ff000a") << 2 << 254 << 255;
    QTest::newRow("flags not 1") << QByteArray("i2 x0A0800020002") << 0 << 10 << 2;
    QTest::newRow("longer than a header") << QByteArray("i1000A0800020002zzz") << 4 << 10 << 2;
  }
  void headerReading() {
    QFETCH(QByteArray, text);
    QFETCH(int, flags);
    QFETCH(int, cols);
    QFETCH(int, blue);
    auto g = emptyRecord();
    QVERIFY(ReadStateHeader(text, *g));
    QCOMPARE(int(g->SoundOn) * 4 + int(g->BlueToMove) * 2 + int(g->LargeCells), flags);
    QCOMPARE(int(g->ColCount), cols);
    QCOMPARE(int(g->BlueLands), blue);
  }

  // A whole game travels in RowCount + 5 messages and arrives as it was sent,
  // the cells of every column of the rows that travel included; the receiver
  // adds the free lands, a game between players and its own language.
  void wholeGame_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("nameLength");
    QTest::newRow("4 x 4, empty names") << 4 << 4 << 0;
    QTest::newRow("10 x 8") << 10 << 8 << 5;
    QTest::newRow("254 x 254, names of 20") << 254 << 254 << 20;
  }
  void wholeGame() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, nameLength);
    std::mt19937 rng(unsigned(cols * 1000 + rows));
    auto sent = emptyRecord();
    sent->ColCount = std::uint8_t(cols);
    sent->RowCount = std::uint8_t(rows);
    sent->SoundOn = 1;
    sent->BlueToMove = 0;
    sent->LargeCells = 1;
    sent->RussianUI = 0;
    sent->GameType = 1;
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
        sent->Cells[c][r] = std::uint8_t(1 + rng() % 3);
        (sent->Cells[c][r] == BlueLand ? sent->BlueLands : sent->Cells[c][r] == RedLand ? sent->RedLands : sent->FreeLands)++;
      }
    // Beyond the field in the rows that travel: what an earlier, larger game left.
    if (cols < 250) sent->Cells[cols + 3][rows] = RedLand;
    sent->BlueName.assign(std::string("\xC0\xED\xED\xE0 Aleksandra Petrova").substr(0, std::size_t(nameLength)));
    sent->RedName.assign(std::string(std::size_t(nameLength), 'r'));

    const QList<QByteArray> messages = GameState(*sent);
    QCOMPARE(messages.size(), rows + 5);
    auto got = emptyRecord();
    std::memset(got.get(), 0xA5, sizeof *got);
    QVERIFY(ReadStateHeader(messages[0], *got));
    for (int j = 0; j <= rows + 1; ++j) QVERIFY(ReadBoardRow(messages[1 + j], j, *got));
    ReadName(messages[rows + 3], got->BlueName);
    ReadName(messages[rows + 4], got->RedName);
    for (int r = 0; r <= rows + 1; ++r)
      for (int c = 0; c < GridSize; ++c) QCOMPARE(got->Cells[c][r], sent->Cells[c][r]);
    QCOMPARE(got->BlueName.str(), sent->BlueName.str());
    QCOMPARE(got->RedName.str(), sent->RedName.str());
    QVERIFY(CompleteGame(*got, 1));
    QCOMPARE(got->FreeLands, sent->FreeLands);
    QCOMPARE(got->GameType, std::uint8_t(0));
    QCOMPARE(got->RussianUI, std::uint8_t(1));
    QCOMPARE(StateHeader(*got), messages[0]);
  }

  // A game that is not sound once complete (a land code in the ring) is refused.
  void unsoundGameIsRefused() {
    auto g = emptyRecord();
    g->ColCount = g->RowCount = 4;
    for (int c = 1; c <= 4; ++c)
      for (int r = 1; r <= 4; ++r) g->Cells[c][r] = FreeLand;
    QVERIFY(CompleteGame(*g, 0));
    g->Cells[0][2] = BlueLand;
    QVERIFY(!CompleteGame(*g, 0));
  }
};
ORV_TEST(TestHandOverMessages)

#include "tst_messages.moc"
