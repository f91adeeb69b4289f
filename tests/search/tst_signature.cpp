// The signature of the positions of the search's benchmark: every trial count of both
// sides and the land chosen on each of them, as one number (bench/SearchBench.h).
// When it moves, the test says whether the positions themselves moved; else the
// differential test finds the count or choice that moved.

#include <QtTest/QtTest>

#include <vector>

#include "bench/SearchBench.h"
#include "common/TestMain.h"

namespace {

QString hex(std::uint64_t x) { return QStringLiteral("%1").arg(x, 16, 16, QLatin1Char('0')); }

}  // namespace

class SearchSignature : public QObject {
  Q_OBJECT

 private slots:
  void init() { resetGameState(); }

  void benchPositions() {
    const std::vector<searchbench::Position> all = searchbench::positions();
    QCOMPARE(all.size(), std::size_t(25));
    const std::uint64_t positions = searchbench::positionsSignature(all);
    QVERIFY2(positions == searchbench::PositionsSignature,
             qPrintable(QStringLiteral("the positions themselves changed (the rules or their builders): %1, expected %2")
                            .arg(hex(positions), hex(searchbench::PositionsSignature))));
    const std::uint64_t signature = searchbench::signature(all);
    QVERIFY2(signature == searchbench::Signature,
             qPrintable(QStringLiteral("signature %1, expected %2; the differential test finds the count or choice that moved")
                            .arg(hex(signature), hex(searchbench::Signature))));
  }
};
ORV_TEST(SearchSignature)

#include "tst_signature.moc"
