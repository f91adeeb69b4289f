/*
 * Turns drawn positions into the global game record and back into text. Reading splits the text
 * into rows, resets the game, writes the cells column first, and then derives the ring, counts and
 * marks from those cells. Callers that write the cells themselves join at that last step.
 * Everything works on the one shared GameRecord, so each new position replaces the last.
 */
#include "Fixtures.h"

#include <cstdint>
#include <stdexcept>

#include "game/GameRecord.h"
#include "game/Rules.h"

namespace fixtures {

namespace {

// The ring, the counts from the cells, the side to move and the marks at rest, once
// the field's cells are written.
void settle(int cols, int rows, bool blueToMove) {
  TGameRecord& G = GameRecord;
  G.ColCount = std::uint8_t(cols);
  G.RowCount = std::uint8_t(rows);
  G.BlueToMove = blueToMove ? 1 : 0;
  // Indexed by cell code, so each field cell must hold a code from 0 to 3.
  int count[4] = {0, 0, 0, 0};
  for (int c = 0; c <= cols + 1; ++c)
    for (int r = 0; r <= rows + 1; ++r) {
      if (c == 0 || r == 0 || c == cols + 1 || r == rows + 1)
        G.Cells[c][r] = NoLand;
      else
        ++count[G.Cells[c][r]];
    }
  G.BlueLands = std::uint16_t(count[BlueLand]);
  G.RedLands = std::uint16_t(count[RedLand]);
  G.FreeLands = std::uint16_t(count[FreeLand]);
  setring();
  resmarks();
}

}  // namespace

std::vector<std::string> rowsOf(std::string_view text) {
  std::vector<std::string> rows;
  std::string row;
  const auto endRow = [&] {
    if (!row.empty()) rows.push_back(row);
    row.clear();
  };
  for (const char ch : text) {
    if (ch == '\n')
      endRow();
    else if (ch != ' ' && ch != '\r')
      row += ch;
  }
  // The last row may end without a newline, so it is closed here.
  endRow();
  return rows;
}

void setPosition(std::string_view text, bool blueToMove) {
  const std::vector<std::string> lines = rowsOf(text);
  const int rows = int(lines.size());
  const int cols = rows ? int(lines[0].size()) : 0;
  // The ring needs index cols + 1: 254 columns put it at 255, the last one of the grid.
  if (cols >= GridSize - 1 || rows >= GridSize - 1)
    throw std::invalid_argument("fixture: a field of at most 254 x 254 lands");
  resetGameState();
  for (int r = 1; r <= rows; ++r) {
    const std::string& line = lines[r - 1];
    if (int(line.size()) > cols)
      throw std::invalid_argument("fixture: row " + std::to_string(r) + " is longer than the first");
    for (int c = 1; c <= cols; ++c) {
      // With a first row "BR", a second row "B" is read as "B.".
      const char ch = c <= int(line.size()) ? line[c - 1] : '.';
      GameRecord.Cells[c][r] = ch == 'B' || ch == 'b' ? BlueLand : ch == 'R' || ch == 'r' ? RedLand : FreeLand;
    }
  }
  settle(cols, rows, blueToMove);
  // Must follow settle, which puts the marks at rest and would undo these zeros.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= int(lines[r - 1].size()); ++c) {
      const char ch = lines[r - 1][c - 1];
      if (ch == 'b' || ch == 'r' || ch == ',') FillMarks[c][r] = 0;
    }
}

void finishPosition(int cols, int rows, bool blueToMove) {
  GameRecord.GameType = 1;
  settle(cols, rows, blueToMove);
}

std::string positionText() {
  std::string out;
  for (int r = 1; r <= GameRecord.RowCount; ++r) {
    if (r > 1) out += '\n';
    for (int c = 1; c <= GameRecord.ColCount; ++c) {
      switch (GameRecord.Cells[c][r]) {
        case BlueLand: out += 'B'; break;
        case RedLand: out += 'R'; break;
        case FreeLand: out += '.'; break;
        case NoLand: out += '0'; break;
        default: out += '?'; break;
      }
    }
  }
  return out;
}

// Short rows are not filled up and case is kept, so "BR\nB" stays as it is while positionText
// gives "BR\nB." for that field.
std::string normalised(std::string_view text) {
  std::string out;
  for (const std::string& row : rowsOf(text)) {
    if (!out.empty()) out += '\n';
    out += row;
  }
  return out;
}

}  // namespace fixtures
