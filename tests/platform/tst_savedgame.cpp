// The saved game as a file: its bytes, written here one by one at the offsets of
// the layout (little-endian counts, a name's length byte before its characters),
// load into the fields they stand for, and a save of that game gives them back.

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

#include "common/TestFiles.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "platform/Exception.h"
#include "platform/SavedGame.h"

namespace {

// A 20 x 16 game, so that a count (300 blue lands) needs both of its bytes.
QByteArray handMadeFile() {
  QByteArray f(65592, '\0');
  auto put8 = [&](int offset, int v) { f[offset] = char(v); };
  auto put16 = [&](int offset, int v) {
    put8(offset, v & 0xFF);
    put8(offset + 1, v >> 8);
  };
  int n = 0;
  for (int c = 1; c <= 20; ++c)
    for (int r = 1; r <= 16; ++r, ++n) put8(c * 256 + r, n < 300 ? BlueLand : n < 315 ? RedLand : FreeLand);
  put8(200 * 256 + 40, FreeLand);  // what an older, larger game left beyond the ring
  put8(65536, 3);                  // the blue name: "Ann", and a longer name's remnant
  f.replace(65537, 6, "Annika");
  put8(65557, 5);                  // the red name: "Борис" in code page 1251
  f.replace(65558, 5, "\xC1\xEE\xF0\xE8\xF1");
  put8(65578, 1);  // sound on
  put8(65579, 1);  // Russian
  put8(65580, 0);  // red to move
  put8(65581, 1);  // large cells
  put8(65582, 1);  // against the computer
  put8(65583, 20);
  put8(65584, 16);
  put8(65585, 0x5A);  // the filler
  put16(65586, 300);
  put16(65588, 15);
  put16(65590, 5);
  return f;
}

}  // namespace

class TestSavedGameLayout : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void fieldsAtTheirOffsets() {
    const QByteArray bytes = handMadeFile();
    const QString path = dir.filePath(QStringLiteral("HAND.ORV"));
    put(path, bytes);
    TGameFile file;
    auto g = std::make_unique<TGameRecord>();
    std::memset(g.get(), 0, sizeof *g);
    ReadGameRecord(file, path, *g);

    QCOMPARE(int(g->ColCount), 20);
    QCOMPARE(int(g->RowCount), 16);
    QCOMPARE(int(g->BlueLands), 300);
    QCOMPARE(int(g->RedLands), 15);
    QCOMPARE(int(g->FreeLands), 5);
    QCOMPARE(g->BlueName.str(), std::string("Ann"));
    QCOMPARE(g->RedName.str(), std::string("\xC1\xEE\xF0\xE8\xF1"));
    QCOMPARE(int(g->SoundOn), 1);
    QCOMPARE(int(g->RussianUI), 1);
    QCOMPARE(int(g->BlueToMove), 0);
    QCOMPARE(int(g->LargeCells), 1);
    QCOMPARE(int(g->GameType), 1);
    QCOMPARE(int(g->Filler), 0x5A);
    QCOMPARE(g->Cells[1][1], BlueLand);      // column first: offset 1 * 256 + 1
    QCOMPARE(g->Cells[19][13], RedLand);     // the 300th land onwards
    QCOMPARE(g->Cells[20][16], FreeLand);
    QCOMPARE(g->Cells[200][40], FreeLand);

    const QString copy = dir.filePath(QStringLiteral("COPY.ORV"));
    WriteGameRecord(file, copy, *g);
    QCOMPARE(contents(copy), bytes);
  }
};
ORV_TEST(TestSavedGameLayout)

#include "tst_savedgame.moc"
