// The signature of the positions of the search's benchmark: every trial count of both
// sides and the land chosen on each of them, as one number (bench/SearchBench.h).
// When it moves, the test says whether the positions themselves moved, or names the
// first position where two ways of finding the counts part; when every way agrees,
// the differential test finds the count that moved.

#include <QtTest/QtTest>

#include <vector>

#include "SearchCompare.h"
#include "bench/SearchBench.h"
#include "common/TestMain.h"

namespace {

QString hex(std::uint64_t x) { return QStringLiteral("%1").arg(x, 16, 16, QLatin1Char('0')); }

// The first position, side and land where a way of finding the counts parts from the
// search's own choice of way, or an empty string.
QString firstParting(const std::vector<searchbench::Position>& all) {
  static std::uint16_t chosen[GridSize * GridSize];
  for (const searchbench::Position& p : all) {
    searchbench::install(p);
    for (const std::uint8_t mover : {BlueLand, RedLand}) {
      std::memcpy(chosen, trialCounts(mover), sizeof chosen);
      for (const searchcmp::Strategy& way : searchcmp::strategies()) {
        if (!way.quickEverywhere) continue;
        const searchcmp::Forced forced(way);
        const std::uint16_t* counts = trialCounts(mover);
        for (int c = 1; c <= p.record.ColCount; ++c)
          for (int r = 1; r <= p.record.RowCount; ++r)
            if (counts[c * GridSize + r] != chosen[c * GridSize + r])
              return QStringLiteral("%1: the count for %2 at (%3, %4) is %5 as chosen, %6 found by %7")
                  .arg(QString::fromStdString(p.name), mover == BlueLand ? QStringLiteral("blue") : QStringLiteral("red"))
                  .arg(c)
                  .arg(r)
                  .arg(chosen[c * GridSize + r])
                  .arg(counts[c * GridSize + r])
                  .arg(QLatin1String(way.name));
      }
    }
  }
  return {};
}

}  // namespace

class SearchSignature : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    resetGameState();
    TrialSpace::ofThisThread().force({});
  }

  void benchPositions() {
    const std::vector<searchbench::Position> all = searchbench::positions();
    QCOMPARE(all.size(), std::size_t(25));
    const std::uint64_t positions = searchbench::positionsSignature(all);
    QVERIFY2(positions == searchbench::PositionsSignature,
             qPrintable(QStringLiteral("the positions themselves changed (the rules or their builders): %1, expected %2")
                            .arg(hex(positions), hex(searchbench::PositionsSignature))));
    const std::uint64_t signature = searchbench::signature(all);
    if (signature == searchbench::Signature) return;
    QString where = firstParting(all);
    if (where.isEmpty()) where = QStringLiteral("every way agrees; the differential test finds the count or choice that moved");
    QFAIL(qPrintable(QStringLiteral("signature %1, expected %2; %3").arg(hex(signature), hex(searchbench::Signature), where)));
  }
};
ORV_TEST(SearchSignature)

#include "tst_signature.moc"
