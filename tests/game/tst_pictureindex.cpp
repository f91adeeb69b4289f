// Which of the 34 pictures each land shows, read from the record and the fill marks.

#include <QtTest/QtTest>

#include "common/TestMain.h"
#include "Positions.h"
#include "game/PictureIndex.h"

using namespace testpos;

// Installs a small position from text and compares the picture number of one land, named by column
// and then row, both counted from 1. Blue pictures are 0 to 15 and red ones 16 to 31: the offset
// within the side adds 1, 2, 4 and 8 for a wall on the left, top, right and bottom. A free land is
// 32, and a land being captured is 33 whatever its code.
class TestPictureIndex : public QObject {
  Q_OBJECT
 private slots:
  // A lower-case land ('b', 'r') or ',' (free) has its fill mark lowered, as during
  // a capture.
  void index_data() {
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("expected");
    QTest::newRow("free land in the middle") << "B.R\n...\nR.B" << 2 << 2 << 32;
    QTest::newRow("free land in a corner") << "...\n.B.\n..." << 1 << 1 << 32;
    QTest::newRow("lone blue: fortress") << "...\n.B.\n..." << 2 << 2 << 15;
    QTest::newRow("lone blue on the edge: fortress") << "B..\n...\n..." << 1 << 1 << 15;
    QTest::newRow("lone red among blue: red fortress") << "BBB\nBRB\nBBB" << 2 << 2 << 31;
    // The field's edge counts as a wall: left 1 plus top 2 gives 3.
    QTest::newRow("corner land, blue right and below") << "BB.\nBB.\n..." << 1 << 1 << 3;
    QTest::newRow("only the left neighbour not blue") << ".BBB\nRBBB\n.BBB" << 2 << 2 << 1;
    QTest::newRow("only the top neighbour not blue") << "R.R\nBBB\nBBB" << 2 << 2 << 2;
    QTest::newRow("only the right neighbour not blue") << "BB.\nBBR\nBB." << 2 << 2 << 4;
    QTest::newRow("only the bottom neighbour not red") << "RRR\nRRR\nR.R" << 2 << 2 << 24;
    QTest::newRow("blue between red left and right") << "...\nRBR\n..." << 2 << 2 << 1 + 2 + 4 + 8;
    QTest::newRow("blue inside blue: emblem") << "BBB\nBBB\nBBB" << 2 << 2 << 0;
    QTest::newRow("red inside red: emblem") << "RRR\nRRR\nRRR" << 2 << 2 << 16;
    // Red starts at 16; blue above adds 2 and the free land below adds 8, giving 26.
    QTest::newRow("red with walls top and bottom") << ".B.\nRRR\n..." << 2 << 2 << 26;
    QTest::newRow("red line end on the right edge") << "...\n.RR\n..." << 3 << 2 << 16 + 2 + 4 + 8;
    QTest::newRow("land being captured: stripes") << "BBB\nBrB\nBBB" << 2 << 2 << 33;
    QTest::newRow("blue being captured: stripes too") << "BBB\nBbB\nBBB" << 2 << 2 << 33;
    QTest::newRow("neighbour walls toward a land being captured") << "BBB\nBrB\nBBB" << 1 << 2 << 1 + 4;
    // The land below is blue too, but its lowered mark makes it a wall: 8, plus 2 for the top
    // edge.
    QTest::newRow("wall toward a land of its own code being captured") << "BBB\nBbB\nBBB" << 2 << 1 << 2 + 8;
    QTest::newRow("free land being captured: stripes") << "BBB\nB,B\nBBB" << 2 << 2 << 33;
    QTest::newRow("neighbour walls toward a free land being captured") << "BBB\nB,B\nBBB" << 2 << 1 << 2 + 8;
  }
  void index() {
    QFETCH(QString, position);
    QFETCH(int, c);
    QFETCH(int, r);
    QFETCH(int, expected);
    // PictureIndex receives only coordinates, so the position must be installed first.
    setPosition(position);
    QCOMPARE(PictureIndex(c, r), expected);
  }
};
ORV_TEST(TestPictureIndex)

#include "tst_pictureindex.moc"
