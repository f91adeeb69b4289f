// What the 34 pictures of the lands show.

#include <QtTest/QtTest>

#include <algorithm>
#include <set>

#include "BoardFixtures.h"
#include "board/ImageList.h"
#include "common/TestMain.h"

using namespace boardtest;

class TestPictures : public QObject {
  Q_OBJECT

  static QImage image(int size, int index, qreal dpr = 1) {
    TImageList set(size);
    QImage img = set.Picture(index, dpr).toImage();
    img.setDevicePixelRatio(1);
    return img;
  }

 private slots:
  void sizes_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("25 px") << 25 << 1.0;
    QTest::newRow("13 px") << 13 << 1.0;
    QTest::newRow("25 px, 2x screen") << 25 << 2.0;
    QTest::newRow("13 px, 2x screen") << 13 << 2.0;
    QTest::newRow("25 px, 1.25x screen") << 25 << 1.25;
    QTest::newRow("25 px, 1.5x screen") << 25 << 1.5;
    QTest::newRow("13 px, 1.5x screen") << 13 << 1.5;
    QTest::newRow("13 px, 1.75x screen") << 13 << 1.75;
  }
  // Every picture covers its cell at the screen's density in whole device pixels (the
  // cell's share rounded down, so that a field sized to the window fits it), fully
  // opaque, and no two pictures of a set are alike.
  void sizes() {
    QFETCH(int, size);
    QFETCH(qreal, dpr);
    TImageList set(size);
    QCOMPARE(set.Size(), size);
    std::set<QByteArray> seen;
    for (int i = 0; i < TImageList::Count; ++i) {
      const QPixmap pm = set.Picture(i, dpr);
      QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(size, size));
      QCOMPARE(pm.width(), int(size * dpr));
      QCOMPARE(set.Tile(i, dpr).size(), QSize(int(size * dpr), int(size * dpr)));
      QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) QCOMPARE(qAlpha(img.pixel(x, y)), 255);
      const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes()));
      QVERIFY2(seen.insert(bytes).second, qPrintable(QStringLiteral("picture %1 repeats another").arg(i)));
    }
  }

  void walls_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("25 px") << 25;
    QTest::newRow("13 px") << 13;
  }
  // The side bits put the walls where they belong: on a side with a wall the outer
  // edge is the green strip (but for a cannon's barrel in the middle); on a side
  // without one the ground reaches the edge.
  void walls() {
    QFETCH(int, size);
    const int mid = size / 2;
    for (int index = 1; index < 31; ++index) {
      const int sides = index % 16;
      if (sides == 0 || sides == 15) continue;
      const QImage img = image(size, index);
      const Hue ground = index < 16 ? BlueGround : RedGround;
      const bool cannon = sides == 1 || sides == 2 || sides == 4 || sides == 8;
      for (int bit : {1, 2, 4, 8}) {
        auto edge = [&](int along) {
          switch (bit) {
            case 1: return img.pixel(0, along);
            case 2: return img.pixel(along, 0);
            case 4: return img.pixel(size - 1, along);
            default: return img.pixel(along, size - 1);
          }
        };
        const QString where = QStringLiteral("picture %1, side %2").arg(index).arg(bit);
        if (sides & bit) {
          for (int along = 0; along < size; ++along) {
            if (cannon && std::abs(along - mid) <= 1) continue;
            QVERIFY2(hue(edge(along)) == Green, qPrintable(where + QStringLiteral(" at %1").arg(along)));
          }
        } else {
          QVERIFY2(hue(edge(mid)) == ground, qPrintable(where));
        }
      }
      // Only the single walls carry a cannon on its olive mount.
      QVERIFY2((countHue(img, Olive) > 0) == cannon, qPrintable(QStringLiteral("cannon of picture %1").arg(index)));
      if (cannon) QVERIFY(countHue(img, Black) > 0);
    }
  }

  void looks_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("25 px") << 25;
    QTest::newRow("13 px") << 13;
  }
  void looks() {
    QFETCH(int, size);
    const int last = size - 1, mid = size / 2;

    // Free land: green with a black line along the top and the left edge.
    QImage img = image(size, 32);
    QCOMPARE(hue(img.pixel(mid, 0)), Black);
    QCOMPARE(hue(img.pixel(0, mid)), Black);
    QCOMPARE(hue(img.pixel(mid, mid)), Green);
    QCOMPARE(hue(img.pixel(last, last)), Green);
    QCOMPARE(hue(img.pixel(last, mid)), Green);

    // A land being captured: stripes of both colours.
    img = image(size, 33);
    QVERIFY(countHue(img, RedGround) > size * size / 3);
    QVERIFY(countHue(img, BlueGround) > size * size / 3);

    // The blue emblem: a shield with a black and white sword, on blue ground.
    img = image(size, 0);
    QCOMPARE(hue(img.pixel(0, 0)), BlueGround);
    QCOMPARE(hue(img.pixel(last, last)), BlueGround);
    QVERIFY(countHue(img, White) > 0);
    QVERIFY(countHue(img, Black) > 0);
    QVERIFY(countHue(img, Grey) + countHue(img, White) > size);

    // The red emblem: a yellow disc above a black base, on red ground.
    img = image(size, 16);
    QCOMPARE(hue(img.pixel(0, 0)), RedGround);
    QCOMPARE(hue(img.pixel(last, last)), RedGround);
    int discY = -1, baseY = -1;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (hue(img.pixel(x, y)) == Yellow && discY < 0) discY = y;
        if (hue(img.pixel(x, y)) == Black && x > 2 && x < size - 3) baseY = y;
      }
    QVERIFY(discY >= 0);
    QVERIFY(baseY > discY);

    // The fortresses: the realm's colour inside an olive rampart on green ground.
    for (int index : {15, 31}) {
      img = image(size, index);
      QCOMPARE(hue(img.pixel(mid, last)), Green);
      QCOMPARE(hue(img.pixel(mid, mid)), index == 15 ? BlueGround : RedGround);
      QVERIFY(countHue(img, Olive) > size);
    }
  }

  // The fortress's rampart is crenellated at both sizes: along each of its four
  // sides, between the corner bastions, one line of the rampart changes shade from
  // merlon to merlon.
  void crenellatedRampart_data() { looks_data(); }
  void crenellatedRampart() {
    QFETCH(int, size);
    for (int index : {15, 31}) {
      const QImage img = image(size, index);
      // The most changes of colour along a line parallel to a side, near it.
      auto merlons = [&](bool horizontal, bool far) {
        int most = 0;
        for (int d = 1; d <= size / 4; ++d) {
          const int line = far ? size - 1 - d : d;
          int changes = 0;
          for (int a = size / 4; a < size - 1 - size / 4; ++a) {
            const QRgb p = horizontal ? img.pixel(a, line) : img.pixel(line, a);
            const QRgb q = horizontal ? img.pixel(a + 1, line) : img.pixel(line, a + 1);
            changes += p != q;
          }
          most = std::max(most, changes);
        }
        return most;
      };
      const QString which = QStringLiteral("picture %1 at %2 pixels").arg(index).arg(size);
      QVERIFY2(merlons(true, false) >= 3, qPrintable(which + ", top"));
      QVERIFY2(merlons(true, true) >= 3, qPrintable(which + ", bottom"));
      QVERIFY2(merlons(false, false) >= 3, qPrintable(which + ", left"));
      QVERIFY2(merlons(false, true) >= 3, qPrintable(which + ", right"));
    }
  }

  // The blue emblem's sword reads as a sword at 13 pixels too: a white blade of
  // several pixels laid from the upper right to the lower left, and beyond its lower
  // end a black hilt (cross-guard, grip, pommel).
  void swordAtSmallSize_data() { looks_data(); }
  void swordAtSmallSize() {
    QFETCH(int, size);
    const QImage img = image(size, 0);
    int longest = 0, endX = 0, endY = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        int n = 0;
        while (x - n >= 0 && y + n < size && hue(img.pixel(x - n, y + n)) == White) ++n;
        if (n > longest) {
          longest = n;
          endX = x - n + 1;
          endY = y + n - 1;
        }
      }
    QVERIFY2(longest >= 4, qPrintable(QStringLiteral("a blade of %1 pixels").arg(longest)));
    int hilt = 0;
    for (int y = endY; y < size; ++y)
      for (int x = 0; x <= endX; ++x) hilt += hue(img.pixel(x, y)) == Black;
    QVERIFY2(hilt >= 4, qPrintable(QStringLiteral("a hilt of %1 pixels").arg(hilt)));
  }

  // The red realm's stone is lighter than the blue realm's.
  void silverStone() {
    auto stone = [](int index) {
      const QImage img = image(25, index);
      long sum = 0, n = 0;
      for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
          if (hue(img.pixel(x, y)) == Grey) {
            sum += qGray(img.pixel(x, y));
            ++n;
          }
      return n ? sum / n : 0;
    };
    for (int sides : {3, 5, 10, 14}) QVERIFY(stone(16 + sides) > stone(sides) + 30);
  }

  // On a high-density screen the pictures are drawn at the screen's pixels, not
  // enlarged: the free land's line is exactly as wide as one cell pixel.
  void crispAtTwice() {
    for (int size : {25, 13}) {
      const QImage img = image(size, 32, 2.0);
      QCOMPARE(img.size(), QSize(2 * size, 2 * size));
      for (int y : {4, size, 2 * size - 1}) {
        QCOMPARE(img.pixel(0, y), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(1, y), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(2, y), image(size, 32, 2.0).pixel(2 * size - 1, 2 * size - 1));
      }
    }
  }
};
ORV_TEST(TestPictures)

#include "tst_pictures.moc"
