// Names are kept in the Windows Cyrillic code page: the conversions to and from UTF-8.

#include <QtTest/QtTest>

#include "common/TestMain.h"
#include "game/Cp1251.h"

// Checks the two conversions between UTF-8 and the one-byte code page, and the flag that tells
// whether anything was lost. Table rows go through Utf8ToCp1251 and, where nothing should be lost,
// back through Cp1251ToUtf8; another test walks single bytes. The flag is preset to the opposite
// of the expected value, so a conversion that leaves it unwritten fails.
class TestCp1251 : public QObject {
  Q_OBJECT
 private slots:
  void roundTrip_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("cp1251");
    QTest::newRow("Latin") << QByteArray("Player 1") << QByteArray("Player 1");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("Cyrillic") << QByteArray("Иван Ёлкин") << QByteArray("\xC8\xE2\xE0\xED \xA8\xEB\xEA\xE8\xED");
    // Ё and ё lie outside the run C0 to FF that holds the other Russian letters, so one fixed
    // offset cannot convert them all.
    QTest::newRow("alphabet ends") << QByteArray("АаЯяёЁ") << QByteArray("\xC0\xE0\xDF\xFF\xB8\xA8");
    QTest::newRow("Ukrainian and signs") << QByteArray("ЇїІіЄєҐґ №€—«»")
                                         << QByteArray("\xAF\xBF\xB2\xB3\xAA\xBA\xA5\xB4 \xB9\x88\x97\xAB\xBB");
    QTest::newRow("mixed") << QByteArray("Ann и Борис 2") << QByteArray("Ann \xE8 \xC1\xEE\xF0\xE8\xF1 2");
  }

  void roundTrip() {
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, cp1251);
    bool lossless = false;
    const std::string bytes = Utf8ToCp1251(utf8.toStdString(), &lossless);
    QVERIFY(lossless);
    QCOMPARE(QByteArray::fromStdString(bytes), cp1251);
    QCOMPARE(QByteArray::fromStdString(Cp1251ToUtf8(bytes)), utf8);
  }

  // Every byte of the code page but the one it leaves unused comes back unchanged.
  void everyByteRoundTrips() {
    for (int b = 1; b < 256; ++b) {
      if (b == 0x98) continue;
      const std::string one(1, char(b));
      bool lossless = false;
      QCOMPARE(Utf8ToCp1251(Cp1251ToUtf8(one), &lossless), one);
      QVERIFY2(lossless, qPrintable(QString::number(b, 16)));
    }
    // The unused byte becomes U+FFFD, which is EF BF BD in UTF-8 and has no way back, hence the
    // skip in the loop.
    QCOMPARE(Cp1251CodePoint(0x98), char32_t(0xFFFD));
    QCOMPARE(Cp1251ToUtf8("\x98"), std::string("\xEF\xBF\xBD"));
  }

  // A character the code page lacks, or bytes that are not UTF-8, are reported and
  // stand as '?'.
  void lossy_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("cp1251");
    QTest::newRow("German umlaut") << QByteArray("M\xC3\xBCller") << QByteArray("M?ller");
    QTest::newRow("CJK") << QByteArray("\xE6\x97\xA5 1") << QByteArray("? 1");
    QTest::newRow("emoji") << QByteArray("a\xF0\x9F\x98\x80") << QByteArray("a?");
    QTest::newRow("replacement character") << QByteArray("\xEF\xBF\xBD") << QByteArray("?");
    QTest::newRow("cut-off sequence") << QByteArray("ab\xD0") << QByteArray("ab?");
    // The literal is split because the hex escape would otherwise swallow the letter a as a digit.
    // Both bytes of the unfinished sequence give one '?', and the a survives.
    QTest::newRow("cut-off sequence before a letter") << QByteArray("x\xE6\x97" "a") << QByteArray("x?a");
    QTest::newRow("stray continuation byte") << QByteArray("a\x80z") << QByteArray("a?z");
    // Decoded naively, C1 81 gives 1 * 64 + 1 = 65, the letter A; the overlong form must still
    // count as an error.
    QTest::newRow("overlong letter") << QByteArray("\xC1\x81") << QByteArray("?");
    QTest::newRow("overlong zero") << QByteArray("x\xC0\x80y") << QByteArray("x?y");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("?");
  }

  void lossy() {
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, cp1251);
    bool lossless = true;
    QCOMPARE(QByteArray::fromStdString(Utf8ToCp1251(utf8.toStdString(), &lossless)), cp1251);
    QVERIFY(!lossless);
  }
};

ORV_TEST(TestCp1251)

#include "tst_cp1251.moc"
