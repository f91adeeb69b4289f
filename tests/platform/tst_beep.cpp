// The simple beep: every beep is counted, a burst of beeps rings the bell once, and
// beeps further apart than the bell's length each ring it.

#include <QtTest/QtTest>

#include "common/SoundServer.h"
#include "common/TestMain.h"
#include "platform/Beep.h"

class TestBeep : public QObject {
  Q_OBJECT

  // Lets the bell of the last beep end.
  static void bellEnds() { QTest::qWait(250); }

 private slots:
  void init() { bellEnds(); }

  void bursts_data() {
    QTest::addColumn<int>("beeps");
    QTest::newRow("one beep, a move") << 1;
    QTest::newRow("the reminder") << 256;
    QTest::newRow("the capture of the largest field") << 252 * 252;
  }
  void bursts() {
    QFETCH(int, beeps);
    const int counted = BeepCount(), rung = BellCount();
    for (int i = 0; i < beeps; ++i) MessageBeep();
    QCOMPARE(BeepCount() - counted, beeps);
    QCOMPARE(BellCount() - rung, 1);
  }

  // A beep after the bell of the last one has ended rings again: the beep of every
  // move is heard, and so is a reminder that comes while the bell still sounds from
  // the move before, once the bell is over.
  void beepsApartRingEach() {
    const int rung = BellCount();
    MessageBeep();
    MessageBeep();
    bellEnds();
    MessageBeep();
    QCOMPARE(BellCount() - rung, 2);
  }

  // With a sound server, each ring is one stream played on it and no X bell; a
  // burst is one stream.
  void soundServerPlaysTheBell_data() {
    QTest::addColumn<int>("beeps");
    QTest::newRow("one beep") << 1;
    QTest::newRow("the reminder") << 256;
  }
  void soundServerPlaysTheBell() {
    QFETCH(int, beeps);
    SoundServer server;
    if (!server.start()) QSKIP(qPrintable(server.reason));
    const int played = SoundServerBells(), display = DisplayBells();
    for (int i = 0; i < beeps; ++i) MessageBeep();
    QVERIFY(server.waitForStreams(1));
    QTRY_COMPARE(SoundServerBells() - played, 1);
    bellEnds();
    QCOMPARE(server.streams(), 1);
    QCOMPARE(DisplayBells() - display, 0);
    // The next ring after the bell has ended plays again.
    MessageBeep();
    QVERIFY(server.waitForStreams(2));
  }

  // Without a sound server the X bell rings, for every ring; a server that comes
  // later is found by the ring after it has been looked for again.
  void noSoundServerRingsTheDisplayBell() {
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvandel-test");
    ResetSoundServer();
    const int played = SoundServerBells(), display = DisplayBells();
    MessageBeep();
    QTRY_COMPARE(DisplayBells() - display, 1);
    bellEnds();
    MessageBeep();
    QCOMPARE(DisplayBells() - display, 2);  // at once: no server is looked for again
    QCOMPARE(SoundServerBells() - played, 0);
  }
};
ORV_TEST(TestBeep)

#include "tst_beep.moc"
