// The beeps of a move as the player hears them: played by the sound server (one of
// the test's own), one sound for a move and its captures together, none with the
// sound off.

#include <QtTest/QtTest>

#include "MainBoard.h"
#include "common/SoundServer.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "platform/Beep.h"

using namespace boardtest;

class TestSound : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void moveSounds_data() {
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("blueLands");  // after the move
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("streams");
    const QString quiet = QStringLiteral("....\n.BR.\n.R.B\n....");
    const QString captures = QStringLiteral(".BB..\nB.RB.\nB....\n.B...\n.....");
    QTest::newRow("a quiet move, sound on") << true << quiet << 3 << 1 << 1;
    QTest::newRow("a move that captures three lands, sound on") << true << captures << 10 << 4 << 1;
    QTest::newRow("a quiet move, sound off") << false << quiet << 3 << 0 << 0;
    QTest::newRow("a move that captures, sound off") << false << captures << 10 << 0 << 0;
  }
  void moveSounds() {
    QFETCH(bool, sound);
    QFETCH(QString, position);
    QFETCH(int, blueLands);
    QFETCH(int, beeps);
    QFETCH(int, streams);
    SoundServer server;
    if (!server.start()) QSKIP(qPrintable(server.reason));
    Board b(position);
    GameRecord.SoundOn = sound ? 1 : 0;
    QTest::qWait(250);  // the bell of anything before has ended
    const int counted = BeepCount(), display = DisplayBells();
    // Blue plays (3, 3), which in the captures' position closes the ring around
    // the red land and the two free lands beside it.
    b.press(3, 3);
    QCOMPARE(GameRecord.Cells[3][3], std::uint8_t(BlueLand));
    QCOMPARE(GameRecord.BlueLands, std::uint16_t(blueLands));
    QCOMPARE(BeepCount() - counted, beeps);
    if (streams > 0) QVERIFY(server.waitForStreams(streams));
    QTest::qWait(500);  // nothing more comes
    QCOMPARE(server.streams(), streams);
    QCOMPARE(DisplayBells() - display, 0);
  }
};
ORV_TEST(TestSound)

#include "tst_sound.moc"
