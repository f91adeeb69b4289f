/*
 * Holds the one game position with the work variables and mark grids of the rules, and builds,
 * clears and checks positions. The field lies in columns 1..ColCount and rows 1..RowCount, with a
 * ring of border cells around it. Building a position stores the sizes first, because the ring and
 * mark setup read them back from the global record. The check works on whatever record it is given
 * and changes nothing.
 */
#include "game/GameRecord.h"

#include <algorithm>
#include <cstring>

TGameRecord GameRecord;

std::uint8_t Mover = 0;
std::uint8_t Opponent = 0;
std::uint16_t FillCount = 0;
std::uint8_t BestCol = 0;
std::uint8_t BestRow = 0;
std::uint8_t NetActive = 0;
std::uint8_t EdgeMarks[GridSize][GridSize];
std::uint8_t FillMarks[GridSize][GridSize];

std::string TShortName::str() const {
  // The length byte can say up to 255, so it is capped to keep the read inside Chars.
  return std::string(Chars, std::min<int>(Length, MaxNameLength));
}

void TShortName::assign(const std::string& bytes) {
  const std::size_t n = std::min<std::size_t>(bytes.size(), MaxNameLength);
  std::memcpy(Chars, bytes.data(), n);
  Length = std::uint8_t(n);
}

void setring() {
  const int cols = GameRecord.ColCount;
  const int rows = GameRecord.RowCount;
  // This loop runs from 0 to rows + 1 and so covers the four corners; the loop over the columns
  // needs only 1..cols.
  for (int r = 0; r <= rows + 1; ++r) {
    EdgeMarks[0][r] = 0;
    FillMarks[0][r] = 1;
    EdgeMarks[cols + 1][r] = 0;
    FillMarks[cols + 1][r] = 1;
  }
  for (int c = 1; c <= cols; ++c) {
    EdgeMarks[c][0] = 0;
    FillMarks[c][0] = 1;
    EdgeMarks[c][rows + 1] = 0;
    FillMarks[c][rows + 1] = 1;
  }
}

void resmarks() {
  const int cols = GameRecord.ColCount;
  const int rows = GameRecord.RowCount;
  // The ring is left alone, so its marks from setring stay valid when the field's marks are
  // renewed.
  for (int c = 1; c <= cols; ++c) {
    std::memset(&EdgeMarks[c][1], 1, std::size_t(rows));
    std::memset(&FillMarks[c][1], 1, std::size_t(rows));
  }
}

// The sizes must lie within MinFieldSize..MaxFieldSize, as they are narrowed to a byte and index
// the ring unchecked. Names, sound, language and cell size keep their values.
void newpos(const NewGame& g) {
  TGameRecord& G = GameRecord;
  G.ColCount = std::uint8_t(g.Cols);
  G.RowCount = std::uint8_t(g.Rows);
  G.GameType = g.GameType;
  G.BlueToMove = g.BlueFirst ? 1 : 0;
  const int cols = G.ColCount;
  const int rows = G.RowCount;

  for (int r = 0; r <= rows + 1; ++r) {
    G.Cells[0][r] = NoLand;
    G.Cells[cols + 1][r] = NoLand;
  }
  for (int c = 1; c <= cols; ++c) {
    G.Cells[c][0] = NoLand;
    G.Cells[c][rows + 1] = NoLand;
    std::memset(&G.Cells[c][1], FreeLand, std::size_t(rows));
  }

  // Halves round down: a 10 x 10 field gives cx = cy = 5, so the first lands take columns 5 and 6,
  // and with two per side each side holds a diagonal of the middle square.
  const int cx = cols / 2;
  const int cy = rows / 2;
  G.Cells[cx][cy] = BlueLand;
  G.Cells[cx + 1][cy] = RedLand;
  if (g.LandsPerSide == 2) {
    G.Cells[cx + 1][cy + 1] = BlueLand;
    G.Cells[cx][cy + 1] = RedLand;
    G.BlueLands = 2;
  } else {
    G.BlueLands = 1;
  }
  G.RedLands = G.BlueLands;

  // Against the computer with red chosen first, red gets an extra land instead of
  // the first move: the person always plays blue.
  if (G.GameType == 1 && G.BlueToMove == 0) {
    // Even with 4 rows, cy - 1 is 1, so this land is still inside the field.
    G.Cells[cx][cy - 1] = RedLand;
    G.RedLands += 1;
    G.BlueToMove = 1;
  }
  // Taken after the extra red land, so that the three counts add up to the field: 100 - 2 - 3 = 95
  // on 10 x 10 with two lands per side.
  G.FreeLands = std::uint16_t(cols * rows - G.BlueLands - G.RedLands);

  setring();
  resmarks();
}

// The sizes become 0 too, so CheckRecord reports Columns until a position is built or loaded.
void resetGameState() {
  std::memset(&GameRecord, 0, sizeof GameRecord);
  Mover = Opponent = 0;
  FillCount = 0;
  BestCol = BestRow = 0;
  NetActive = 0;
  std::memset(EdgeMarks, 0, sizeof EdgeMarks);
  std::memset(FillMarks, 0, sizeof FillMarks);
}

// The sizes are checked first because the later loops index the grid by them; with at most 254,
// cols + 1 and rows + 1 stay within 255.
RecordFault CheckRecord(const TGameRecord& rec) {
  const int cols = rec.ColCount;
  const int rows = rec.RowCount;
  if (cols < MinFieldSize || cols > MaxFieldSize) return RecordFault::Columns;
  if (rows < MinFieldSize || rows > MaxFieldSize) return RecordFault::Rows;
  if (rec.BlueName.Length > MaxNameLength) return RecordFault::BlueName;
  if (rec.RedName.Length > MaxNameLength) return RecordFault::RedName;
  // The rules toggle the side to move by its lowest bit and compare the game type
  // with 1: any other value would let one side move every turn.
  for (const std::uint8_t flag : {rec.SoundOn, rec.RussianUI, rec.BlueToMove, rec.LargeCells, rec.GameType})
    if (flag > 1) return RecordFault::Flags;
  for (int r = 0; r <= rows + 1; ++r)
    if (rec.Cells[0][r] != NoLand || rec.Cells[cols + 1][r] != NoLand) return RecordFault::Ring;
  for (int c = 1; c <= cols; ++c)
    if (rec.Cells[c][0] != NoLand || rec.Cells[c][rows + 1] != NoLand) return RecordFault::Ring;
  int count[4] = {0, 0, 0, 0};
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      // The range test comes before the count, so v is a valid index into count.
      const std::uint8_t v = rec.Cells[c][r];
      if (v < BlueLand || v > FreeLand) return RecordFault::LandCode;
      ++count[v];
    }
  if (count[BlueLand] != rec.BlueLands || count[RedLand] != rec.RedLands || count[FreeLand] != rec.FreeLands)
    return RecordFault::Counts;
  return RecordFault::None;
}
