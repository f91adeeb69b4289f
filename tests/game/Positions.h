#pragma once

// Helpers of the rules tests: positions drawn as text, a view that records what the
// rules ask of the screen, and a check of the position's invariants.
//
// A position is a fixture of the support library (Fixtures.h): "B.R\n.B.\n..." is a
// 3 x 3 field with blue at (1, 1) and (2, 2).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "game/GameRecord.h"
#include "game/GameView.h"

namespace testpos {

inline QString cellName(int c, int r) { return QStringLiteral("%1,%2").arg(c).arg(r); }

// The fixtures of the support library (Fixtures.h), for the Qt Test tables.
inline void setPosition(const QString& text, bool blueToMove = true) {
  fixtures::setPosition(text.toStdString(), blueToMove);
}

// The field of the game in progress, drawn as setPosition reads it ('0' for no land,
// '?' for an unknown code).
inline QString position() { return QString::fromStdString(fixtures::positionText()); }

// The same text as setPosition takes, normalised (no empty lines).
inline QString normalised(const QString& text) { return QString::fromStdString(fixtures::normalised(text.toStdString())); }

// The first broken invariant of the position and the marks, or an empty string:
// ring cells hold 0, field cells 1..3, the counts equal the cells, and the marks are
// in their rest state (field 1 and 1, ring 0 and 1).
inline QString invariantFault() {
  const TGameRecord& G = GameRecord;
  const int cols = G.ColCount, rows = G.RowCount;
  int count[4] = {0, 0, 0, 0};
  for (int c = 0; c <= cols + 1; ++c)
    for (int r = 0; r <= rows + 1; ++r) {
      const bool ring = c == 0 || r == 0 || c == cols + 1 || r == rows + 1;
      const int v = G.Cells[c][r];
      if (ring) {
        if (v != NoLand) return QStringLiteral("ring cell %1 holds %2").arg(cellName(c, r)).arg(v);
        if (EdgeMarks[c][r] != 0 || FillMarks[c][r] != 1)
          return QStringLiteral("ring cell %1 has marks %2/%3").arg(cellName(c, r)).arg(EdgeMarks[c][r]).arg(FillMarks[c][r]);
      } else {
        if (v < BlueLand || v > FreeLand) return QStringLiteral("field cell %1 holds %2").arg(cellName(c, r)).arg(v);
        ++count[v];
        if (EdgeMarks[c][r] != 1 || FillMarks[c][r] != 1)
          return QStringLiteral("field cell %1 has marks %2/%3").arg(cellName(c, r)).arg(EdgeMarks[c][r]).arg(FillMarks[c][r]);
      }
    }
  if (count[BlueLand] != G.BlueLands || count[RedLand] != G.RedLands || count[FreeLand] != G.FreeLands)
    return QStringLiteral("counts %1/%2/%3 but cells %4/%5/%6")
        .arg(G.BlueLands).arg(G.RedLands).arg(G.FreeLands)
        .arg(count[BlueLand]).arg(count[RedLand]).arg(count[FreeLand]);
  return {};
}

// Logs every request of the rules in order: "paint c,r", "panels", "beep", "winner".
// The winners (BlueLand or RedLand) are kept as given.
class RecordingView : public GameView {
 public:
  QStringList log;
  std::vector<std::uint8_t> winners;
  // Repaint requests outside the current field.
  QStringList outside;

  void RepaintCell(int c, int r) override {
    if (c < 1 || r < 1 || c > GameRecord.ColCount || r > GameRecord.RowCount) outside << cellName(c, r);
    log << QStringLiteral("paint ") + cellName(c, r);
  }
  void RefreshPanels() override { log << QStringLiteral("panels"); }
  void Beep() override { log << QStringLiteral("beep"); }
  void ShowWinner(std::uint8_t winner) override {
    log << QStringLiteral("winner");
    winners.push_back(winner);
  }

  int count(const QString& entry) const { return int(log.count(entry)); }
  void clear() {
    log.clear();
    winners.clear();
    outside.clear();
  }
};

// A view that only counts, for the long runs.
class CountingView : public GameView {
 public:
  long paints = 0, panels = 0, beeps = 0, winnerBoxes = 0;
  std::uint8_t lastWinner = 0;
  void RepaintCell(int, int) override { ++paints; }
  void RefreshPanels() override { ++panels; }
  void Beep() override { ++beeps; }
  void ShowWinner(std::uint8_t winner) override {
    ++winnerBoxes;
    lastWinner = winner;
  }
};

}  // namespace testpos
